#pragma once

#include <webkit2/webkit2.h>

namespace velumark::platform::gtk {

/// Trims every context menu of the view to its editing, spelling and copying items (see
/// `kept_menu_items`); a menu with nothing left is not shown.
void trim_context_menus(WebKitWebView* view);

}  // namespace velumark::platform::gtk
