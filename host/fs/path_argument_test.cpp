/*
 * Runs a table of argument texts through read_path_argument and compares either the path read or
 * the exact reason for refusal. Plain paths, "file:" URLs and texts with another scheme share the
 * one table.
 */
#include "host/fs/path_argument.hpp"

#include <gtest/gtest.h>

namespace velumark {
namespace {

TEST(PathArgument, ReadsPlainPathsAndFileUrls) {
  const std::string traversal = "cannot traverse directory, rewrite the path without the use of `../`";
  const std::string not_a_path = "URL is not a valid path";
  struct Case {
    std::string text;
    std::string path;   // when read
    std::string error;  // when refused
  };
  // "..notes" and "a..md" pass because only a whole ".." component is refused. In a URL the dot
  // segments are resolved instead, also when percent-encoded, and cannot climb above the root.
  // "c:/notes/a.md" is refused as a URL, since its drive letter reads as a scheme. The last text
  // is built with its length, 12 + 1 + 2 = 15 bytes, or it would end at the NUL.
  const std::vector<Case> cases{
      {"/home/u/notes/2024-05-01 A.md", "/home/u/notes/2024-05-01 A.md", ""},
      {"notes/a.md", "notes/a.md", ""},
      {"/home/u/..notes/a..md", "/home/u/..notes/a..md", ""},
      {"/home/u/../etc/passwd", "", traversal},
      {"..", "", traversal},
      {"/home/u/notes/..", "", traversal},
      {"file:///home/u/a.md", "/home/u/a.md", ""},
      {"FILE:///home/u/a.md", "/home/u/a.md", ""},
      {"file://localhost/home/u/a.md", "/home/u/a.md", ""},
      {"file://LocalHost/home/u/a.md", "/home/u/a.md", ""},
      {"file:/home/u/a.md", "/home/u/a.md", ""},
      {"file:///home/u/My%20Notes/caf%C3%A9.md", "/home/u/My Notes/caf\xC3\xA9.md", ""},
      {"file:///home/u/a.md?x=1#top", "/home/u/a.md", ""},
      {"file:///home/u/notes/../a.md", "/home/u/a.md", ""},
      {"file:///home/u/notes/%2E%2E/%2e%2e/a.md", "/home/a.md", ""},
      {"file:///../../etc/passwd", "/etc/passwd", ""},
      {"file://localhost", "/", ""},
      {"file://server/share/a.md", "", not_a_path},
      {"file://user@localhost/a.md", "", not_a_path},
      {"file:relative/a.md", "", not_a_path},
      {"file:///home/u/a%00.md", "", not_a_path},
      {"https://example.com/a.md", "", not_a_path},
      {"c:/notes/a.md", "", not_a_path},
      {std::string("/home/u/a.md\0/x", 15), "", "path contains a NUL character"},
  };
  for (const auto& c : cases) {
    const auto outcome = read_path_argument(c.text);
    // An empty expected error marks a text that must be read; the `path` column is compared only
    // then.
    if (c.error.empty()) {
      ASSERT_TRUE(outcome.ok()) << c.text << ": " << outcome.error();
      EXPECT_EQ(outcome.value(), c.path) << c.text;
    } else {
      // Asserted, not merely expected, because the next line takes the error of the outcome.
      ASSERT_FALSE(outcome.ok()) << c.text;
      EXPECT_EQ(outcome.error(), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace velumark
