#pragma once

#include <webkit2/webkit2.h>

namespace velumark::platform::gtk {

/// Whether this build lets WebKitWebDriver drive it (the test build only).
gboolean automation_allowed();

/// Lets a WebDriver session drive the view of the window being made; does nothing in other builds.
void allow_automation(WebKitWebContext* context);

/// The view a WebDriver session takes over.
void set_automation_view(WebKitWebView* view);

}  // namespace velumark::platform::gtk
