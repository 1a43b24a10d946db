/*
 * Resolves a path to its canonical form and matches that against the patterns of the runtime scope
 * and of the caller's file scope. A single check expands and compiles the file scope's patterns as
 * it goes and stops at the first match; the folder-wide one compiles them all up front and hands
 * them to an EntryCheck.
 */
#include "host/fs/path_check.hpp"

#include <climits>

#include "host/fs/canonical_path.hpp"
#include "host/fs/glob.hpp"

namespace velumark {

// The runtime scope is held by reference: it must outlive this object, and what it allows or
// forbids later counts in later checks.
PathCheck::PathCheck(const RuntimeScope& runtime, const UserDirs& dirs) : runtime_(runtime), variables_(dirs) {}

bool PathCheck::any_matches(const std::vector<std::string>& entries, const std::string& path) const {
  for (const auto& entry : entries) {
    for (const auto& pattern : variables_.expand(entry)) {
      if (Glob(pattern).matches(path)) return true;
    }
  }
  return false;
}

std::vector<Glob> PathCheck::compiled(const std::vector<std::string>& entries) const {
  std::vector<Glob> patterns;
  for (const auto& entry : entries) {
    for (const auto& pattern : variables_.expand(entry)) patterns.emplace_back(pattern);
  }
  return patterns;
}

Result<std::monostate> PathCheck::check(const std::filesystem::path& path, const FileScope& scope) const {
  const auto canonical = canonical_path(path);
  // The order matters: a path without a canonical form stops here before it is dereferenced, and
  // both forbidden lists are asked before either allowed one.
  const bool allowed = canonical && !runtime_.forbids(canonical->native()) &&
                       !any_matches(scope.forbidden, canonical->native()) &&
                       (runtime_.allows(canonical->native()) || any_matches(scope.allowed, canonical->native()));
  if (!allowed) return Failure{"forbidden path: " + path.native()};
  return std::monostate{};
}

EntryCheck PathCheck::entries_in(const std::filesystem::path& folder, const FileScope& scope) const {
  std::error_code error;
  const auto given = std::filesystem::absolute(folder, error);
  auto canonical = canonical_path(folder);
  // The length is that of the folder made absolute, links unresolved; if that fails, PATH_MAX
  // stands in, a length check_path_length refuses.
  return EntryCheck(runtime_, canonical ? std::optional<std::string>(canonical->native()) : std::nullopt,
                    error ? PATH_MAX : given.native().size(), compiled(scope.allowed), compiled(scope.forbidden));
}

}  // namespace velumark
