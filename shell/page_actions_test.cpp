/*
 * Checks both directions of the action names: request bodies read into a set, and actions turned
 * back into names. Refusals are compared by their full text, so a change of wording in the reader
 * fails here too.
 */
#include "shell/page_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velumark {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Builds the expected set from the enumerators, using their values as bits just as the reader
// does; an empty list gives the empty set.
PageActions of(std::initializer_list<PageAction> actions) {
  PageActions set;
  for (const auto action : actions) set.set(static_cast<std::size_t>(action));
  return set;
}

TEST(PageActions, ReadTheNamedActions) {
  // An empty array is a valid answer and clears every action. The last row names the actions out
  // of order, which must not change the set.
  const std::vector<std::pair<std::string, PageActions>> cases{
      {R"({"actions": []})", of({})},
      {R"({"actions": ["open-folder", "about"]})", of({PageAction::open_folder, PageAction::about})},
      {R"({"actions": ["about", "new-note", "open-folder"]})",
       of({PageAction::new_note, PageAction::open_folder, PageAction::about})},
  };
  for (const auto& [body, expected] : cases) {
    const auto read = read_page_actions(bytes(body), "app_menu.set_available");
    // ASSERT ends the test here, so value() is not asked of a failed result.
    ASSERT_TRUE(read.ok()) << body << ": " << read.error();
    EXPECT_EQ(read.value(), expected) << body;
  }
}

TEST(PageActions, RefuseAnyOtherShape) {
  const std::string prefix = "invalid args `actions` for command `app_menu.set_available`: ";
  // Names are compared exactly, so "New-Note" is unknown. The 600 nested arrays get the same
  // reason as the plain array, whether the depth limit or the object check turns them away.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "the request body is not a JSON object of named arguments"},
      {R"(["new-note"])", "the request body is not a JSON object of named arguments"},
      {R"({})", "expected an array of names"},
      {R"({"actions": "new-note"})", "expected an array of names"},
      {R"({"actions": [1]})", "expected an array of names"},
      {R"({"actions": ["quit"]})", "unknown action `quit`"},
      {R"({"actions": ["New-Note"]})", "unknown action `New-Note`"},
      {R"({"actions": ["about", "about"]})", "action `about` named twice"},
      {std::string(600, '[') + std::string(600, ']'), "the request body is not a JSON object of named arguments"},
  };
  for (const auto& [body, reason] : cases) {
    const auto read = read_page_actions(bytes(body), "app_menu.set_available");
    ASSERT_FALSE(read.ok()) << body;
    EXPECT_EQ(read.error(), prefix + reason) << body;
  }
}

TEST(PageActions, AreNamedAsThePageNamesThem) {
  EXPECT_EQ(page_action_name(PageAction::new_note), "new-note");
  EXPECT_EQ(page_action_name(PageAction::open_folder), "open-folder");
  EXPECT_EQ(page_action_name(PageAction::about), "about");
}

}  // namespace
}  // namespace velumark
