/*
 * Checks the navigation rules as tables: each row gives an address, how it was asked for, whether
 * the user did it, and the verdict expected. One helper runs a table against a given shown
 * address, so the same target can be tried before and after the application page appears. The rule
 * for loads the main frame starts is asked separately, with the same shown address.
 */
#include "shell/navigation_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velumark {
namespace {

using enum NavigationVerdict;

// One value per row, so no row sets the new-window and history flags together; in_place sets
// neither. A failure message prints it as 0, 1 or 2, in this order.
enum class Asked { in_place, new_window, by_history };

struct Case {
  std::string target;
  Asked asked;
  bool user_gesture;
  NavigationVerdict verdict;
};

// An empty `shown` stands for the time before the application page. A wrong row is reported with
// its address, and the rows after it still run.
void expect_verdicts(const std::vector<Case>& cases, std::string_view shown) {
  for (const auto& c : cases) {
    const NavigationRequest request{.target = c.target,
                                    .new_window = c.asked == Asked::new_window,
                                    .user_gesture = c.user_gesture,
                                    .history = c.asked == Asked::by_history};
    EXPECT_EQ(decide_navigation(request, shown), c.verdict)
        << c.target << " asked " << static_cast<int>(c.asked) << (c.user_gesture ? " by the user" : "") << " on "
        << (shown.empty() ? "the landing page" : shown);
  }
}

using enum Asked;

// A user gesture turns a refused web address into one for the browser, but does not help an
// unknown address of the shell's own scheme: /app/?x=1 is refused even when clicked, while the
// fragment #top passes.
TEST(NavigationRule, BeforeTheApplicationPageTheViewMovesBetweenTheShellsTwoPages) {
  expect_verdicts(
      {
          {"velumark://localhost/index.html", in_place, false, follow},
          {"velumark://localhost", in_place, false, follow},
          {"velumark://localhost/app/", in_place, true, follow},
          {"velumark://localhost/app/index.html#top", in_place, false, follow},
          {"velumark://localhost/index.html", by_history, false, follow},
          {"velumark://localhost/app/", new_window, true, load_in_view},
          {"velumark://localhost/app/?x=1", in_place, true, refuse},
          {"velumark://localhost/notes/today", in_place, true, refuse},
          {"velumark://elsewhere/app/", in_place, true, refuse},
          {"about:blank", in_place, false, follow},
          {"about:srcdoc", in_place, false, follow},
          {"https://example.org/", in_place, true, open_in_browser},
          {"https://example.org/", new_window, true, open_in_browser},
          {"https://example.org/", in_place, false, refuse},
      },
      "");
  EXPECT_TRUE(main_frame_may_load(""));
}

TEST(NavigationRule, OnceTheApplicationPageIsShownNothingReplacesItBeforeItsLoadCouldBeStopped) {
  expect_verdicts(
      {
          {"velumark://localhost/app/#notes", in_place, true, follow},
          {"velumark://localhost/app/#notes", in_place, false, follow},
          {"https://example.org/from-a-note", in_place, true, open_in_browser},
          {"mailto:someone@example.org", new_window, true, open_in_browser},
          {"https://example.org/", in_place, false, refuse},
          // What a frame may show; the main frame's load of it is stopped as it starts.
          {"about:srcdoc", in_place, false, follow},
          {"velumark://localhost/index.html", in_place, true, follow},
          {"velumark://localhost/app/", in_place, false, follow},
          // What would replace the page at once.
          {"about:blank", in_place, false, refuse},
          {"about:blank", in_place, true, refuse},
          {"velumark://localhost/index.html", by_history, true, refuse},
          {"velumark://localhost/app/", by_history, false, refuse},
          {"velumark://localhost/app/#notes", by_history, false, refuse},
          {"velumark://localhost/app/", new_window, true, refuse},
          {"velumark://localhost/index.html", new_window, false, refuse},
          // Nothing the shell serves as a page.
          {"velumark://localhost/app/?x=1", in_place, true, refuse},
          {"velumark://localhost/ipc/fs.exists", in_place, false, refuse},
      },
      "velumark://localhost/app/");
  // Belongs with the rows above: /index.html asked for in place gets `follow` for the sake of
  // frames, and this answer is what stops the main frame from loading it.
  EXPECT_FALSE(main_frame_may_load("velumark://localhost/app/"));
}

// A fragment does not count but a query does: /app/#x matches and /app/?x does not. The /apps row
// rules out a plain prefix match, and the https row a match on host and path alone.
TEST(NavigationRule, TellsTheApplicationPageByItsAddress) {
  for (const std::string uri : {"velumark://localhost/app", "velumark://localhost/app/", "velumark://localhost/app/#x",
                                "velumark://localhost/app/index.html"}) {
    EXPECT_TRUE(is_application_page(uri)) << uri;
  }
  for (const std::string uri :
       {"velumark://localhost/", "velumark://localhost/index.html", "velumark://localhost/app/?x",
        "velumark://localhost/apps", "about:blank", "https://localhost/app/"}) {
    EXPECT_FALSE(is_application_page(uri)) << uri;
  }
}

}  // namespace
}  // namespace velumark
