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

/// X properties of realized windows that tell a driver what it cannot read off their widgets: a message dialog's
/// text, and the main window's Spelling Language items in their order, one a line.
inline constexpr const char* automation_text_property = "_VELUMARK_TEXT";
inline constexpr const char* automation_spelling_menu_property = "_VELUMARK_SPELLING_MENU";

/// Puts `text` on `window` (realized) as `property`; does nothing in other builds.
void show_text_to_automation(GtkWindow* window, const char* property, const char* text);

}  // namespace velumark::platform::gtk
