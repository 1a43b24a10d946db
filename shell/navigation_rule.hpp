#pragma once

#include <string_view>

namespace velumark {

/// What the web view does with a navigation that a page, a frame or the user asked for.
enum class NavigationVerdict {
  follow,           // let it happen where it was asked
  load_in_view,     // one of the shell's pages asked for in a new window: shown in this one instead
  open_in_browser,  // a web address the user chose: the desktop's browser opens it
  refuse,
};

struct NavigationRequest {
  std::string_view target;
  bool new_window = false;    // a link or form with a target of its own
  bool user_gesture = false;  // a click or key of the user's
  bool history = false;       // back, forward or reload
};

/// Whether `uri` is the application page (velumark://localhost/app/…), a fragment aside.
bool is_application_page(std::string_view uri);

/// Decides a navigation of the main frame or of a frame, which the view does not tell apart.
/// `shown_application_page` is the application page's address once the main frame showed it, empty
/// before. Until then the view moves between the landing page and the application page only.
///
/// From then on the main frame never leaves the application page, where unsaved text may be: the
/// view stops every load the main frame starts (see `main_frame_may_load`), and what would replace
/// the page before a load could be stopped is refused here: about:blank, a move through the history
/// or a reload, and a page of the shell's asked for in a new window. A frame may still show the
/// shell's two pages and its own document (about:srcdoc), and the page may move to a fragment of
/// itself; a web address the user chose opens in the desktop's browser.
NavigationVerdict decide_navigation(const NavigationRequest& request, std::string_view shown_application_page);

/// Whether the main frame may go on with a load it started: only until the application page is shown.
bool main_frame_may_load(std::string_view shown_application_page);

}  // namespace velumark
