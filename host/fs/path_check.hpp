#pragma once

#include <filesystem>
#include <variant>

#include "core/file_scope.hpp"
#include "core/result.hpp"
#include "host/fs/entry_check.hpp"
#include "host/fs/runtime_scope.hpp"
#include "host/fs/scope_variables.hpp"

namespace velumark {

/// Decides whether a file operation may touch a path: a forbidden pattern of either scope refuses
/// it, else an allowed pattern of either scope lets it through, else it is refused.
class PathCheck {
 public:
  PathCheck(const RuntimeScope& runtime, const UserDirs& dirs);

  /// Fails with "forbidden path: " and `path` as given.
  [[nodiscard]] Result<std::monostate> check(const std::filesystem::path& path, const FileScope& scope) const;

  /// The same check for each regular file directly inside `folder`, made once for the whole folder.
  [[nodiscard]] EntryCheck entries_in(const std::filesystem::path& folder, const FileScope& scope) const;

 private:
  [[nodiscard]] bool any_matches(const std::vector<std::string>& entries, const std::string& path) const;
  [[nodiscard]] std::vector<Glob> compiled(const std::vector<std::string>& entries) const;

  const RuntimeScope& runtime_;
  ScopeVariables variables_;
};

}  // namespace velumark
