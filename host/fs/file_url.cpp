/*
 * Turns a "file:" URL into an absolute path, or nothing when the scheme, host or path does not
 * fit. The order of steps matters: the query and fragment are cut before decoding, so an encoded
 * "%23" stays part of the path, and dot segments are resolved after it, so "%2e%2e" counts as
 * "..".
 */
#include "host/fs/file_url.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/percent_decode.hpp"

namespace velumark {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // tolower is undefined for negative values, which a plain char above 127 may have.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// "/a/./b/../c" → "/a/c"; ".." never climbs above the root.
std::string without_dot_segments(std::string_view path) {
  std::vector<std::string_view> kept;
  std::size_t start = 1;
  // The path must start with "/". The "<=" grants a last, empty segment after a closing slash, so
  // "/a/" stays "/a/".
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, slash - start);
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (segment != ".") {
      kept.push_back(segment);
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto segment : kept) out.append("/").append(segment);
  return out.empty() ? "/" : out;
}

}  // namespace

std::optional<std::string> file_url_path(std::string_view url) {
  constexpr std::string_view scheme = "file:";
  if (url.size() < scheme.size() || !equals_ignoring_case(url.substr(0, scheme.size()), scheme)) return std::nullopt;
  std::string_view rest = url.substr(scheme.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    // For "//localhost/a" the path starts at 11, which leaves "localhost" as the host and "/a" as
    // the rest.
    const std::size_t path_start = std::min(rest.find('/', 2), rest.size());
    const std::string_view host = rest.substr(2, path_start - 2);
    if (!host.empty() && !equals_ignoring_case(host, "localhost")) return std::nullopt;
    rest = rest.substr(path_start);
    if (rest.empty()) return "/";
  }
  if (!rest.starts_with('/')) return std::nullopt;
  const std::string decoded = percent_decode_bytes(rest);
  // A NUL would silently cut the path short at the system call.
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  return without_dot_segments(decoded);
}

}  // namespace velumark
