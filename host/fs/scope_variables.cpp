/*
 * Builds a table from upper-cased base-directory names to glob-escaped folders in the constructor,
 * then expands entries by splitting off a leading variable and joining the rest to each stored
 * form. Expansion only reads the table, so links in the folders count as they stood at
 * construction.
 */
#include "host/fs/scope_variables.hpp"

#include <cctype>
#include <filesystem>

#include "host/fs/base_directory.hpp"
#include "host/fs/glob.hpp"

namespace velumark {
namespace {

std::string without_trailing_slashes(std::string folder) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  return folder;
}

std::vector<std::string> escaped_forms(const std::string& folder) {
  const std::string given = without_trailing_slashes(folder);
  std::vector<std::string> forms{glob_escape(given)};
  std::error_code error;
  // A folder that does not exist cannot be resolved; the error code keeps that from throwing, and
  // the given form is used alone.
  const auto resolved = std::filesystem::canonical(given, error);
  if (!error && resolved.native() != given) forms.push_back(glob_escape(resolved.native()));
  return forms;
}

std::string variable_of(std::string_view name) {
  std::string variable;
  for (const char c : name) variable.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return variable;
}

}  // namespace

ScopeVariables::ScopeVariables(const UserDirs& dirs) {
  for (const auto& base : base_directories()) {
    const std::string& folder = dirs.*(base.folder);
    // An empty list still makes the variable known, so expand yields no pattern instead of the
    // literal entry.
    folders_[variable_of(base.name)] = folder.empty() ? std::vector<std::string>{} : escaped_forms(folder);
  }
}

std::vector<std::string> ScopeVariables::expand(std::string_view entry) const {
  if (!entry.starts_with('$')) return {std::string(entry)};
  const std::size_t slash = entry.find('/');
  const auto found = folders_.find(entry.substr(1, slash == std::string_view::npos ? slash : slash - 1));
  if (found == folders_.end()) return {std::string(entry)};
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : entry.substr(slash);
  std::vector<std::string> patterns;
  for (const auto& folder : found->second) {
    // The root folder already ends in the separator the rest begins with.
    patterns.push_back((folder == "/" && !rest.empty() ? std::string() : folder) + std::string(rest));
  }
  return patterns;
}

}  // namespace velumark
