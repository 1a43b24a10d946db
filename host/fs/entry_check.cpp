/*
 * Joins a file name to the folder path held since construction and judges the result by patterns.
 * A match that forbids, from the runtime scope or the list, beats one that allows, and a path that
 * nothing allows is refused.
 */
#include "host/fs/entry_check.hpp"

#include <climits>

namespace velumark {
namespace {

bool any_matches(const std::vector<Glob>& patterns, std::string_view path) {
  for (const auto& pattern : patterns) {
    if (pattern.matches(path)) return true;
  }
  return false;
}

}  // namespace

EntryCheck::EntryCheck(const RuntimeScope& runtime, std::optional<std::string> folder, std::size_t given_length,
                       std::vector<Glob> allowed, std::vector<Glob> forbidden)
    : runtime_(runtime),
      folder_(std::move(folder)),
      given_length_(given_length),
      allowed_(std::move(allowed)),
      forbidden_(std::move(forbidden)) {}

bool EntryCheck::allows(std::string_view name) const {
  // PATH_MAX counts the closing NUL: with 4096, a given length of 4000 takes a name of 94 bytes,
  // not 95.
  if (!folder_ || given_length_ + 1 + name.size() >= PATH_MAX) return false;
  std::string path = *folder_;
  // The root folder already ends in its separator.
  if (!path.ends_with('/')) path.push_back('/');
  path.append(name);
  return !runtime_.forbids(path) && !any_matches(forbidden_, path) &&
         (runtime_.allows(path) || any_matches(allowed_, path));
}

}  // namespace velumark
