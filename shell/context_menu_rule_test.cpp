/*
 * Runs the context menu rule over sample menus and compares the keep flags item by item. The
 * samples centre on separators, whose fate depends on what stays on both sides of them.
 */
#include "shell/context_menu_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velumark {
namespace {

using enum MenuItemKind;

TEST(ContextMenuRule, KeepsEditingSpellingAndCopyingItemsWithTheSeparatorsBetweenThem) {
  struct Case {
    std::string name;
    std::vector<MenuItemKind> items;
    // One flag for each item at the same index, so both lists must have equal length.
    std::vector<bool> kept;
  };
  // In the misspelled word's menu the separator at index 12 goes because only dropped items follow
  // it. In the row of separators, index 0 has no kept item before it, index 2 stands for the whole
  // run up to the copying item at 6, and index 7 has nothing after it.
  const std::vector<Case> cases{
      {"the page: back, forward, stop, reload", {other, other, other, other}, {false, false, false, false}},
      {"a link: open, open in a new window, download, copy its address",
       {other, other, other, copying},
       {false, false, false, true}},
      {"an image and its link",
       {other, other, other, copying, separator, other, other, copying, copying},
       {false, false, false, true, true, false, false, true, true}},
      {"a misspelled word in the editor",
       {spelling, spelling, separator, spelling, spelling, separator, editing, editing, editing, editing, separator,
        editing, separator, other, other},
       {true, true, true, true, true, true, true, true, true, true, true, true, false, false, false}},
      {"selected text", {editing, separator, other, separator, other}, {true, false, false, false, false}},
      {"separators at the ends and in a row",
       {separator, editing, separator, separator, other, separator, copying, separator},
       {false, true, true, false, false, false, true, false}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(kept_menu_items(c.items), c.kept) << c.name;
}

}  // namespace
}  // namespace velumark
