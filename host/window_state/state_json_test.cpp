/*
 * Pins down the saved format from both sides: the exact text written, and which texts are accepted
 * or refused. The same complete record serves as the writer's expected output and as the reader's
 * input, so both directions are held to one layout. Bad texts are assembled from small fragments
 * of fields that differ from a good record in one respect.
 */
#include "host/window_state/state_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json_nesting_test_support.hpp"

namespace velumark {
namespace {

// Compared character for character with the writer's output, so indentation, field order and the
// absence of a final line break all count.
constexpr std::string_view complete_record = R"({
  "main": {
    "width": 1600,
    "height": 1000,
    "x": -20,
    "y": 35,
    "prev_x": 100,
    "prev_y": -7,
    "maximized": true,
    "visible": true,
    "decorated": false,
    "fullscreen": false
  }
})";

// Must stay equal to complete_record field by field. The two fields not set here, visible and
// fullscreen, take their defaults of true and false, which the text spells out.
SavedWindowState complete_state() {
  SavedWindowState state;
  state.width = 1600;
  state.height = 1000;
  state.x = -20;
  state.y = 35;
  state.prev_x = 100;
  state.prev_y = -7;
  state.maximized = true;
  state.decorated = false;
  return state;
}

// A record of the given fields, for cases that change one of them.
std::string main_record(std::string_view fields) { return std::string(R"({"main": {)") + std::string(fields) + "}}"; }

constexpr std::string_view numbers = R"("width": 800, "height": 600, "x": 1, "y": 2, "prev_x": 3, "prev_y": 4)";
constexpr std::string_view flags = R"("maximized": false, "visible": true, "decorated": true, "fullscreen": false)";

// Supplies the comma between two fragments, so a fragment must neither start nor end with one.
std::string with(std::string_view first, std::string_view second) {
  return std::string(first) + ", " + std::string(second);
}

TEST(WindowStateJson, WritesTheTenFieldsInOrderWithTwoSpaces) {
  EXPECT_EQ(window_state_json({{"main", complete_state()}}), complete_record);
}

TEST(WindowStateJson, WritesAnEmptyMapAsBraces) { EXPECT_EQ(window_state_json({}), "{}"); }

// The second record sits on the limits of its field types: 4294967295 for a width, -2147483648 and
// 2147483647 for positions. The next test goes one step past each of these and expects a refusal.
TEST(WindowStateJson, ReadsWhatItWrites) {
  SavedWindowState other;
  other.width = 4294967295U;
  other.x = -2147483648;
  other.prev_y = 2147483647;
  const WindowStateCache cache{{"main", complete_state()}, {"other", other}};
  EXPECT_EQ(parse_window_state_json(window_state_json(cache)), cache);
}

TEST(WindowStateJson, ReadsACompleteRecord) {
  const WindowStateCache expected{{"main", complete_state()}};
  EXPECT_EQ(parse_window_state_json(complete_record), expected);
}

TEST(WindowStateJson, AnyBadRecordMakesTheWholeFileUnreadable) {
  struct Case {
    std::string name;
    std::string text;
  };
  // The mixed case shows that a good "main" is not kept when "other" is incomplete. In the last
  // case all ten fields are valid, yet the text is refused: the depth limit applies while parsing,
  // before any member is looked up or ignored.
  const std::vector<Case> cases{
      {"not JSON", "{\"main\": "},
      {"empty text", ""},
      {"an array", "[]"},
      {"a record that is no object", R"({"main": [800, 600]})"},
      {"missing fullscreen", main_record(with(numbers, R"("maximized": false, "visible": true, "decorated": true)"))},
      {"missing prev_y", main_record(with(R"("width": 8, "height": 6, "x": 1, "y": 2, "prev_x": 3)", flags))},
      {"width as text",
       main_record(with(R"("width": "800", "height": 600, "x": 1, "y": 2, "prev_x": 3, "prev_y": 4)", flags))},
      {"negative width",
       main_record(with(R"("width": -1, "height": 600, "x": 1, "y": 2, "prev_x": 3, "prev_y": 4)", flags))},
      {"width past 32 bits",
       main_record(with(R"("width": 4294967296, "height": 600, "x": 1, "y": 2, "prev_x": 3, "prev_y": 4)", flags))},
      {"x as a fraction",
       main_record(with(R"("width": 800, "height": 600, "x": 1.5, "y": 2, "prev_x": 3, "prev_y": 4)", flags))},
      {"x past 32 bits",
       main_record(with(R"("width": 800, "height": 600, "x": 2147483648, "y": 2, "prev_x": 3, "prev_y": 4)", flags))},
      {"y below 32 bits",
       main_record(with(R"("width": 800, "height": 600, "x": 1, "y": -2147483649, "prev_x": 3, "prev_y": 4)", flags))},
      {"maximized as a number",
       main_record(with(numbers, R"("maximized": 0, "visible": true, "decorated": true, "fullscreen": false)"))},
      {"visible as null",
       main_record(with(numbers, R"("maximized": false, "visible": null, "decorated": true, "fullscreen": false)"))},
      {"one good record, one bad", R"({"main": {)" + with(numbers, flags) + R"(}, "other": {"width": 800}})"},
      {"a member it does not know, nested too deep",
       main_record(with(with(numbers, flags), R"("monitor": )" + json_test::nested_arrays(600)))},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(parse_window_state_json(test.text), std::nullopt) << test.name;
  }
}

TEST(WindowStateJson, IgnoresMembersItDoesNotKnow) {
  const auto cache = parse_window_state_json(main_record(with(with(numbers, flags), R"("monitor": "DP-1")")));
  // Stops the test here when nothing was read, because the next line dereferences the optional.
  ASSERT_TRUE(cache.has_value());
  EXPECT_EQ(cache->at("main").width, 800U);
}

}  // namespace
}  // namespace velumark
