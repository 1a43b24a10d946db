#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace velumark::platform::gtk {

/// Lets the page write what it still holds (an editor's unsaved text) and then runs `then`, once; or
/// `stay`, when the page answers that it cannot be left now (a question to the user still waits).
/// The page offers `window.velumarkBeforeQuit`, an async function; a page without it, or one that
/// does not answer within a few seconds, does not hold the application open.
void save_page_then(WebKitWebView* view, std::function<void()> then, std::function<void()> stay);

}  // namespace velumark::platform::gtk
