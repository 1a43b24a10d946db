#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velumark {

/// A file-scope pattern over "/"-separated paths, matched case-sensitively.
/// "*" and "?" stay inside one component; a component that is exactly "**" matches any number of
/// whole components; a backslash makes the next character literal. A path component that begins
/// with "." is matched only by a pattern component that itself begins with a literal ".", so no
/// wildcard reaches hidden files or folders.
class Glob {
 public:
  explicit Glob(std::string_view pattern);

  [[nodiscard]] bool matches(std::string_view path) const;

 private:
  enum class Kind { literal, any_chars, any_char };
  struct Token {
    Kind kind;
    char literal;
  };
  struct Component {
    bool any_components;  // "**"
    std::vector<Token> tokens;
  };

  [[nodiscard]] static bool component_matches(const Component& pattern, std::string_view name);

  std::vector<Component> components_;
};

/// The pattern that matches exactly `path`: every character the matcher treats specially is escaped.
std::string glob_escape(std::string_view path);

}  // namespace velumark
