#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velumark::platform::gtk {

/// Whether this build lets WebKitWebDriver drive it (the test build only).
gboolean automation_allowed();

/// Lets a WebDriver session drive the view of the window being made; does nothing in other builds.
void allow_automation(WebKitWebContext* context);

/// The view a WebDriver session takes over.
void set_automation_view(WebKitWebView* view);

/// The X property of a realized window that holds the text it shows, for a driver that cannot read its widgets.
inline constexpr const char* automation_text_property = "_VELUMARK_TEXT";

/// Puts `text` on `window` (realized) as `automation_text_property`; does nothing in other builds.
void show_text_to_automation(GtkWindow* window, const char* text);

}  // namespace velumark::platform::gtk
