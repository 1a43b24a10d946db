/*
 * Runs percent_decode over a table of inputs, from plain text to broken escapes and invalid UTF-8.
 */
#include "core/percent_decode.hpp"

#include <gtest/gtest.h>

namespace velumark {
namespace {

TEST(PercentDecode, DecodesEscapesAndReplacesInvalidUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  // The number of replacements matters: ED does not accept A0 after it, so all three bytes are
  // replaced one by one, while E2 82 is a valid beginning and becomes a single one.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"plain/path.html", "plain/path.html"},
      {"%41%62", "Ab"},
      {"app%2Findex.html", "app/index.html"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"caf%C3%A9", "caf\xC3\xA9"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%FF", fffd},
      {"a%E2%82b", "a" + fffd + "b"},
      {"%C0%AF", fffd + fffd},
      {"%ED%A0%80", fffd + fffd + fffd},
      {"%F4%90%80%80", fffd + fffd + fffd + fffd},
      {"\xC3", fffd},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(percent_decode(input), expected) << input;
}

}  // namespace
}  // namespace velumark
