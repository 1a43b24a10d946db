/*
 * Tests Glob in three ways: a table of chosen pattern and path pairs, a comparison with the slow
 * recursive ReferenceMatcher on random input, and a check that a path put through glob_escape
 * matches itself alone. Random text comes from draw, while fill_in derives a path from a pattern
 * so that enough pairs match. The seeds are fixed, so a failing round comes back on the next run
 * with the same standard library.
 */
#include "host/fs/glob.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velumark {
namespace {

TEST(Glob, MatchesTheScopeRules) {
  struct Case {
    std::string pattern;
    std::string path;
    bool matches;
  };
  // C++ halves the backslashes: "/p/\\*" is the pattern /p/\*, which matches a file named "*" and
  // nothing else.
  const std::vector<Case> cases{
      {"/home/u", "/home/u", true},
      {"/home/u", "/home/u/", false},
      {"/home/u", "/home/U", false},
      {"/home/u/**", "/home/u/a.md", true},
      {"/home/u/**", "/home/u/a/b/c.md", true},
      {"/home/u/**", "/home/u", true},
      {"/home/u/**", "/home/uu/a", false},
      {"/home/u/**", "/home/u/.config/notes/a.md", false},
      {"/home/u/**", "/home/u/notes/.draft.md", false},
      {"/home/u/**", "/home/u/notes/a.md.", true},
      {"/home/u/.config/**", "/home/u/.config/notes/a.md", true},
      {"/home/u/*", "/home/u/a.md", true},
      {"/home/u/*", "/home/u/a/b.md", false},
      {"/home/u/*", "/home/u/.a.md", false},
      {"/home/u/.*", "/home/u/.a.md", true},
      {"/p/**/x", "/p/x", true},
      {"/p/**/x", "/p/a/b/x", true},
      {"/p/**/x", "/p/.a/x", false},
      {"/p/**/**", "/p/a", true},
      {"**", "a/b", true},
      {"**", "/a", true},
      {"**", "a/.b", false},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"?", ".", false},
      {"a?c", "a/c", false},
      {"a*c", "a/c", false},
      {"*.md", "2024-05-01 Notes.md", true},
      {"*.md", "x.y.md", true},
      {"*.md", "a.txt", false},
      {"*.md", ".md", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "acb", false},
      {"a*", "a", true},
      {"a**b", "aXb", true},
      {"a**b", "a/b", false},
      {"/p/\\*", "/p/*", true},
      {"/p/\\*", "/p/a", false},
      {"/p/\\?", "/p/a", false},
      {"/p/\\.x", "/p/.x", true},
      {"/p/\\\\", "/p/\\", true},
      {"/p/a\\", "/p/a\\", true},
      {"/p/\\*\\*/a", "/p/b/a", false},
      {"/p/\\*\\*/a", "/p/**/a", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Glob(c.pattern).matches(c.path), c.matches) << c.pattern << " ~ " << c.path;
}

// The rules transcribed as directly as they read, trying every split: slow, and easy to trust.
class ReferenceMatcher {
 public:
  static bool matches(const std::string& pattern, const std::string& path) {
    return components(split(pattern), 0, split(path), 0);
  }

 private:
  // Starting from one empty part and adding another at each slash gives the same parts as Glob's
  // own splitting: "" has one, "a/" has two.
  static std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts{""};
    for (const char c : text) {
      if (c == '/') {
        parts.emplace_back();
      } else {
        parts.back().push_back(c);
      }
    }
    return parts;
  }

  static bool hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

  // Whether the pattern components from `p` on can consume exactly the path components from `s`
  // on.
  static bool components(const std::vector<std::string>& pattern, std::size_t p, const std::vector<std::string>& path,
                         std::size_t s) {
    if (p == pattern.size()) return s == path.size();
    if (pattern[p] == "**") {
      // `end` starts at `s`, so "**" may take nothing, and runs to path.size(), so it may take all
      // that is left.
      for (std::size_t end = s; end <= path.size(); ++end) {
        if (components(pattern, p + 1, path, end)) return true;
        if (end < path.size() && hidden(path[end])) return false;
      }
      return false;
    }
    return s < path.size() && component(pattern[p], path[s]) && components(pattern, p + 1, path, s + 1);
  }

  static bool component(const std::string& pattern, const std::string& name) {
    // This works on the raw pattern text, so a leading dot has two spellings, plain and escaped,
    // and both permit a hidden name.
    const bool dot_first = pattern.starts_with(".") || pattern.starts_with("\\.");
    if (hidden(name) && !dot_first) return false;
    return chars(pattern, 0, name, 0);
  }

  // Whether the pattern text from `p` on matches the name from `n` on, trying every length for
  // each "*". The cost grows quickly with the number of stars, which is bearable only because the
  // generated texts are short.
  static bool chars(const std::string& pattern, std::size_t p, const std::string& name, std::size_t n) {
    if (p == pattern.size()) return n == name.size();
    if (pattern[p] == '*') {
      for (std::size_t end = n; end <= name.size(); ++end) {
        if (chars(pattern, p + 1, name, end)) return true;
      }
      return false;
    }
    if (pattern[p] == '?') return n < name.size() && chars(pattern, p + 1, name, n + 1);
    // A trailing backslash is not an escape and stands for itself, so the step below is one
    // character instead of two.
    const bool escaped = pattern[p] == '\\' && p + 1 < pattern.size();
    const char literal = escaped ? pattern[p + 1] : pattern[p];
    return n < name.size() && name[n] == literal && chars(pattern, p + (escaped ? 2 : 1), name, n + 1);
  }
};

// Joins from 0 to `max_pieces` random pieces, so empty text also turns up. `pieces` must not be
// empty, or size() - 1 would wrap round to a huge index.
std::string draw(std::mt19937& random, const std::vector<std::string>& pieces, int max_pieces) {
  std::uniform_int_distribution<int> count(0, max_pieces);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string text;
  for (int i = count(random); i > 0; --i) text += pieces[pick(random)];
  return text;
}

// A path the pattern could plausibly match: each wildcard filled with a few random characters
// (which may well break a rule, e.g. by starting a component with a dot).
std::string fill_in(std::mt19937& random, const std::string& pattern) {
  // Fillers with a slash break a lone "*" or "?" but can suit a "**", whose two stars are filled
  // separately.
  const std::vector<std::string> fillers{"", "a", "b", ".", "ab", "a.b", "a/b", "/"};
  std::uniform_int_distribution<std::size_t> pick(0, fillers.size() - 1);
  std::string path;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      path.push_back(pattern[++i]);
    } else if (pattern[i] == '*' || pattern[i] == '?') {
      path += fillers[pick(random)];
    } else {
      path.push_back(pattern[i]);
    }
  }
  return path;
}

TEST(Glob, AgreesWithTheReferenceOnGeneratedPatternsAndPaths) {
  std::mt19937 random(20240501);
  // The slash is listed twice to be drawn twice as often, which gives texts with more components.
  const std::vector<std::string> path_pieces{"a", "b", ".", "/", "/", "*", "\\"};
  const std::vector<std::string> pattern_pieces{"a", "b", ".", "/", "/", "*", "?", "**", "/**/", "\\*", "\\.", "\\"};
  std::bernoulli_distribution filled(0.5);
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string pattern = draw(random, pattern_pieces, 6);
    // About half the paths are derived from the pattern, since unrelated random paths would seldom
    // match.
    const std::string path = filled(random) ? fill_in(random, pattern) : draw(random, path_pieces, 8);
    const bool expected = ReferenceMatcher::matches(pattern, path);
    matched += expected ? 1 : 0;
    ASSERT_EQ(Glob(pattern).matches(path), expected) << pattern << " ~ " << path;
  }
  // Both outcomes must be well represented, or the comparison says little.
  EXPECT_GT(matched, 3000);
  // Over 20000 rounds the two bounds keep the share of matches between 15% and 85%.
  EXPECT_LT(matched, 17000);
}

TEST(Glob, AnEscapedPathMatchesExactlyItself) {
  std::mt19937 random(7);
  // "[" and the space are ordinary characters to this matcher, so glob_escape leaves them alone
  // and they must still match themselves.
  const std::vector<std::string> pieces{"a", ".", "/", "*", "?", "\\", "**", "[", " "};
  for (int round = 0; round < 5000; ++round) {
    const std::string path = draw(random, pieces, 6);
    const std::string other = draw(random, pieces, 6);
    const Glob glob(glob_escape(path));
    ASSERT_TRUE(glob.matches(path)) << path;
    // Two short draws can come out equal, so the expected answer is the comparison itself rather
    // than false.
    ASSERT_EQ(glob.matches(other), other == path) << path << " ~ " << other;
  }
}

}  // namespace
}  // namespace velumark
