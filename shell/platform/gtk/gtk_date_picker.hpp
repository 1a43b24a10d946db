#pragma once

#include <webkit2/webkit2.h>

namespace velumark::platform::gtk {

/// Follows the native date pickers the view opens: each is drawn in the dark variant of the theme, as the page's date
/// input asks of it, and the page hears "velumark-date-picker-open" and "velumark-date-picker-closed" on its window.
/// WebKitGTK reports every month paged through as a picked date and tells the page nothing when the picker closes.
void follow_date_pickers(WebKitWebView* view);

}  // namespace velumark::platform::gtk
