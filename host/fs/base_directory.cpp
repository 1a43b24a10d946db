/*
 * Finds per-user folders by numeric code and joins paths to them. The table holds pointers to
 * UserDirs members instead of folders, so it can be constant, and the real folder is looked up
 * only when resolve_against receives a UserDirs.
 */
#include "host/fs/base_directory.hpp"

#include <algorithm>
#include <array>

#include "host/fs/path_length.hpp"

namespace velumark {
namespace {

// Keep the entries in code order, which base_directories() hands on to its callers. A size above
// the number of entries would add blank ones with code 0 and a null member pointer.
constexpr std::array<BaseDirectory, 23> table{{
    {1, "Audio", &UserDirs::audio_dir},
    {2, "Cache", &UserDirs::cache_dir},
    {3, "Config", &UserDirs::config_dir},
    {4, "Data", &UserDirs::data_dir},
    {5, "LocalData", &UserDirs::local_data_dir},
    {6, "Document", &UserDirs::document_dir},
    {7, "Download", &UserDirs::download_dir},
    {8, "Picture", &UserDirs::picture_dir},
    {9, "Public", &UserDirs::public_dir},
    {10, "Video", &UserDirs::video_dir},
    {11, "Resource", &UserDirs::resource_dir},
    {12, "Temp", &UserDirs::temp_dir},
    {13, "AppConfig", &UserDirs::app_config_dir},
    {14, "AppData", &UserDirs::app_data_dir},
    {15, "AppLocalData", &UserDirs::app_local_data_dir},
    {16, "AppCache", &UserDirs::app_cache_dir},
    {17, "AppLog", &UserDirs::app_log_dir},
    {18, "Desktop", &UserDirs::desktop_dir},
    {19, "Executable", &UserDirs::executable_dir},
    {20, "Font", &UserDirs::font_dir},
    {21, "Home", &UserDirs::home_dir},
    {22, "Runtime", &UserDirs::runtime_dir},
    {23, "Template", &UserDirs::template_dir},
}};

}  // namespace

std::optional<BaseDirectory> base_directory_by_code(long long code) {
  // The codes are compared as long long, so 4294967297 is not found instead of wrapping round to
  // 1.
  const auto found = std::ranges::find(table, code, &BaseDirectory::code);
  if (found == table.end()) return std::nullopt;
  return *found;
}

std::span<const BaseDirectory> base_directories() { return table; }

Result<std::filesystem::path> resolve_against(const BaseDirectory& base, const UserDirs& dirs,
                                              const std::string& path) {
  const std::string& folder = dirs.*(base.folder);
  if (folder.empty()) return Failure{"the base directory " + std::string(base.name) + " does not exist on this system"};
  auto joined = std::filesystem::path(folder) / path;
  // Checked after joining, because a path that fits alone may not fit behind the folder.
  const auto checked = check_path_length(joined.native());
  if (!checked.ok()) return Failure{checked.error()};
  return joined;
}

}  // namespace velumark
