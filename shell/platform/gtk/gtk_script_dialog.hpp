#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace velumark::platform::gtk {

/// Shows the page's alert and confirm boxes as the application's own modal message dialogs over the view's window,
/// titled `title`; the page waits for them as for the web view's own. Other script dialogs keep the web view's.
void show_script_dialogs_as_own(WebKitWebView* view, const std::string& title);

}  // namespace velumark::platform::gtk
