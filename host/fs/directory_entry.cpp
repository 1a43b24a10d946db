#include "host/fs/directory_entry.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "core/percent_decode.hpp"
#include "host/fs/io_failure.hpp"
#include "host/fs/path_status.hpp"

namespace velumark {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Some file systems leave d_type unknown; the entry's own status then says what it is.
std::optional<unsigned char> entry_type(DIR* dir, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat status {};
  if (::fstatat(::dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return IFTODT(status.st_mode);
}

// The same milliseconds `stat` reports; a regular file is no link, so not following changes nothing.
std::optional<std::int64_t> modified_time(DIR* dir, const char* name) {
  struct statx status {};
  if (::statx(::dirfd(dir), name, AT_SYMLINK_NOFOLLOW, STATX_MTIME, &status) != 0) return std::nullopt;
  return milliseconds(status, STATX_MTIME, status.stx_mtime);
}

}  // namespace

nlohmann::ordered_json to_json(const DirectoryEntry& entry) {
  return {{"name", entry.name},
          {"isDirectory", entry.is_directory},
          {"isFile", entry.is_file},
          {"isSymlink", entry.is_symlink},
          {"mtime", entry.mtime ? nlohmann::ordered_json(*entry.mtime) : nlohmann::ordered_json(nullptr)}};
}

Result<std::vector<DirectoryEntry>> read_directory(const std::filesystem::path& path) {
  const DirHandle dir(::opendir(path.c_str()));
  if (!dir) return io_failure("failed to read directory at path: ", path.native(), errno);
  std::vector<DirectoryEntry> entries;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || to_valid_utf8(name) != name) continue;
    const auto type = entry_type(dir.get(), *entry);
    if (!type) continue;
    const bool is_file = *type == DT_REG;
    entries.push_back({name, *type == DT_DIR, is_file, *type == DT_LNK,
                       is_file ? modified_time(dir.get(), entry->d_name) : std::nullopt});
  }
  return entries;
}

}  // namespace velumark
