/*
 * Tests the depth-limited JSON reader together with the separate depth measurement. Accepted texts
 * are parsed and the resulting value is measured, so the bracket scan and the measurement are held
 * to the same limit. Refused texts are checked by their exact message.
 */
#include "core/json_depth.hpp"

#include <gtest/gtest.h>

#include "core/json_nesting_test_support.hpp"

namespace velumark {
namespace {

using json_test::nested_arrays;
using json_test::nested_objects;

TEST(JsonDepth, ReadsTextsUpToTheDepthLimitAndRefusesDeeperOnesUnparsed) {
  const std::string deep = std::string(json_too_deep);
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // none: read, to the depth given
    std::size_t depth;
  };
  // The scan runs before the parser, so "x" followed by 600 arrays reports the depth, not "not
  // JSON". Two siblings of 511 inside one array reach 512, because closing brackets lower the
  // count. The explicit length 4 keeps the NUL in the text.
  const std::vector<Case> cases{
      {"a scalar", "5", "", 0},
      {"an empty array", "[]", "", 1},
      {"mixed", R"({"a": [{"b": 1}, []]})", "", 3},
      {"arrays at the limit", nested_arrays(512), "", 512},
      {"objects at the limit", nested_objects(511, "[]"), "", 512},
      {"arrays one past the limit", nested_arrays(513), deep, 0},
      {"objects one past the limit", nested_objects(513), deep, 0},
      {"a million arrays", nested_arrays(1'000'000), deep, 0},
      {"siblings each at the limit", "[" + nested_arrays(511) + "," + nested_arrays(511) + "]", "", 512},
      {"brackets inside a string", "[\"" + std::string(600, '[') + "\"]", "", 1},
      {"brackets after an escaped quote", "[\"\\\"" + std::string(600, '{') + "\"]", "", 1},
      {"brackets after an escaped backslash", "[\"\\\\\"," + nested_arrays(600) + "]", deep, 0},
      {"not JSON", "{\"a\": ", "not JSON", 0},
      {"not JSON, and deep", "x" + nested_arrays(600), deep, 0},
      {"deep past a NUL, where the parser stops", std::string("[1]\0", 4) + nested_arrays(600), "", 1},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_json_within_depth(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error();
      EXPECT_EQ(json_depth(parsed.value()), c.depth) << c.name;
    } else {
      ASSERT_FALSE(parsed.ok()) << c.name;
      EXPECT_EQ(parsed.error(), c.error) << c.name;
    }
  }
}

TEST(JsonDepth, MeasuresAValueOfAnyDepthWithoutRecursion) {
  nlohmann::json value = nlohmann::json::array();
  // Starting from one empty array, 999,999 wraps make a depth of 1,000,000. Moving the value
  // avoids a copy, which would recurse through all its levels.
  for (int level = 1; level < 1'000'000; ++level) value = nlohmann::json::array({std::move(value)});
  EXPECT_EQ(json_depth(value), 1'000'000u);
  EXPECT_EQ(json_depth(nlohmann::json{{"a", 1}, {"b", {1, {2, 3}}}}), 3u);
  EXPECT_EQ(json_depth(nullptr), 0u);
}

}  // namespace
}  // namespace velumark
