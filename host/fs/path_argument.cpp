/*
 * Turns the text of a path argument into a path or a reason for refusing it. NUL characters are
 * ruled out first; then a leading scheme sends the text to the URL reader, and anything else is a
 * plain path searched for "..". Both routes end in the length check, which for a URL measures the
 * decoded path.
 */
#include "host/fs/path_argument.hpp"

#include <algorithm>
#include <cctype>

#include "host/fs/file_url.hpp"
#include "host/fs/path_length.hpp"

namespace velumark {
namespace {

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":".
bool starts_with_scheme(std::string_view text) {
  // Only the first colon counts: "notes/a:b.md" has a slash before it and stays a plain path,
  // while "c:/notes" has a scheme.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return false;
  }
  for (const char c : text.substr(1, colon - 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool has_parent_component(std::string_view path) {
  std::size_t start = 0;
  // The last component has no slash after it, so its end is the end of the text: in "a/.." the
  // second round starts at 2, ends at 4 and finds "..".
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (path.substr(start, slash - start) == "..") return true;
    start = slash + 1;
  }
  return false;
}

Result<std::string> within_length(std::string path) {
  const auto checked = check_path_length(path);
  if (!checked.ok()) return Failure{checked.error()};
  return path;
}

}  // namespace

Result<std::string> read_path_argument(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return Failure{"path contains a NUL character"};
  if (starts_with_scheme(text)) {
    auto path = file_url_path(text);
    if (!path) return Failure{"URL is not a valid path"};
    return within_length(std::move(*path));
  }
  if (has_parent_component(text)) {
    return Failure{"cannot traverse directory, rewrite the path without the use of `../`"};
  }
  return within_length(std::string(text));
}

}  // namespace velumark
