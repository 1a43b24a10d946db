/*
 * Parses a pattern once, in the constructor, into components made of tokens. Matching then splits
 * the path with the same split_components and advances a row of reachable positions by one pattern
 * component at a time, asking component_matches about single names. As both sides are split alike,
 * empty components from leading, trailing or doubled slashes count and have to agree.
 */
#include "host/fs/glob.hpp"

namespace velumark {
namespace {

// Gives at least one part: "" yields one empty part and "/a" yields "" and "a". The parts are
// views into `text`, which must outlive them.
std::vector<std::string_view> split_components(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = text.find('/', start);
    parts.push_back(text.substr(start, slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

bool hidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

}  // namespace

Glob::Glob(std::string_view pattern) {
  for (const std::string_view part : split_components(pattern)) {
    Component component{part == "**", {}};
    for (std::size_t i = 0; i < part.size() && !component.any_components; ++i) {
      // A backslash that ends its component has nothing to escape and falls through to become a
      // literal backslash.
      if (part[i] == '\\' && i + 1 < part.size()) {
        component.tokens.push_back({Kind::literal, part[++i]});
      } else if (part[i] == '*') {
        component.tokens.push_back({Kind::any_chars, 0});
      } else if (part[i] == '?') {
        component.tokens.push_back({Kind::any_char, 0});
      } else {
        component.tokens.push_back({Kind::literal, part[i]});
      }
    }
    components_.push_back(std::move(component));
  }
}

// Single-star backtracking: on a mismatch only the most recent "*" needs to grow, which keeps
// the match linear in practice.
bool Glob::component_matches(const Component& pattern, std::string_view name) {
  const auto& tokens = pattern.tokens;
  if (hidden(name) && (tokens.empty() || tokens.front().kind != Kind::literal || tokens.front().literal != '.')) {
    return false;
  }
  std::size_t t = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (t < tokens.size() && tokens[t].kind == Kind::any_chars) {
      star = t++;
      star_name = n;
    } else if (t < tokens.size() && (tokens[t].kind == Kind::any_char || tokens[t].literal == name[n])) {
      ++t;
      ++n;
    } else if (star != std::string_view::npos) {
      // For "a*bc" against "abbc", the star first takes nothing and "c" fails on the second "b";
      // the star then takes one "b" and the rest fits.
      t = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == Kind::any_chars) ++t;
  return t == tokens.size();
}

// reachable[j]: the pattern components seen so far can consume exactly the first j path components.
bool Glob::matches(std::string_view path) const {
  const auto names = split_components(path);
  std::vector<bool> reachable(names.size() + 1, false);
  reachable[0] = true;
  for (const auto& component : components_) {
    std::vector<bool> next(names.size() + 1, false);
    for (std::size_t j = 0; j <= names.size(); ++j) {
      // Reading next[j - 1] from the row being filled lets one "**" take several names, so j must
      // run upwards.
      if (component.any_components) {
        // "**" carries a reachable position on over any run of visible components.
        next[j] = reachable[j] || (j > 0 && next[j - 1] && !hidden(names[j - 1]));
      } else {
        // An ordinary component consumes exactly one name, so position 0 is never reachable after
        // it.
        next[j] = j > 0 && reachable[j - 1] && component_matches(component, names[j - 1]);
      }
    }
    reachable = std::move(next);
  }
  return reachable[names.size()];
}

std::string glob_escape(std::string_view path) {
  std::string escaped;
  escaped.reserve(path.size());
  for (const char c : path) {
    if (c == '*' || c == '?' || c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace velumark
