/*
 * Lists a directory through one open stream and renders its entries as JSON. Each name that
 * readdir yields gets a type, and a regular file also gets a modification time and version. Both
 * lookups are relative to the stream's own descriptor, so they stay in the opened directory even
 * if its path is renamed meanwhile. An entry without a type is dropped, but a file whose statx
 * fails stays listed without time and version.
 */
#include "host/fs/directory_entry.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "core/percent_decode.hpp"
#include "host/fs/file_version.hpp"
#include "host/fs/io_failure.hpp"
#include "host/fs/path_status.hpp"

namespace velumark {
namespace {

// unique_ptr skips its deleter for a null pointer, so a failed opendir never reaches closedir.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Some file systems leave d_type unknown; the entry's own status then says what it is.
std::optional<unsigned char> entry_type(DIR* dir, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat status {};
  // Without AT_SYMLINK_NOFOLLOW a link would take the type of its target.
  if (::fstatat(::dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return IFTODT(status.st_mode);
}

// The same milliseconds and version `stat` reports; a regular file is no link, so not following
// changes nothing.
void add_file_status(DIR* dir, DirectoryEntry& entry) {
  struct statx status {};
  if (::statx(::dirfd(dir), entry.name.c_str(), AT_SYMLINK_NOFOLLOW, file_version_fields, &status) != 0) return;
  entry.mtime = milliseconds(status, STATX_MTIME, status.stx_mtime);
  entry.version = file_version(status);
}

// An empty optional becomes an explicit null, so the key is present in every entry.
nlohmann::ordered_json nullable(const auto& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json to_json(const DirectoryEntry& entry) {
  return {{"name", entry.name},
          {"isDirectory", entry.is_directory},
          {"isFile", entry.is_file},
          {"isSymlink", entry.is_symlink},
          {"mtime", nullable(entry.mtime)},
          {"version", nullable(entry.version)}};
}

Result<std::vector<DirectoryEntry>> read_directory(const std::filesystem::path& path) {
  const DirHandle dir(::opendir(path.c_str()));
  if (!dir) return io_failure("failed to read directory at path: ", path.native(), errno);
  std::vector<DirectoryEntry> entries;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    // A name that the conversion changes is skipped: the altered text would no longer name the
    // entry on disk.
    if (name == "." || name == ".." || to_valid_utf8(name) != name) continue;
    const auto type = entry_type(dir.get(), *entry);
    if (!type) continue;
    DirectoryEntry listed{
        .name = name, .is_directory = *type == DT_DIR, .is_file = *type == DT_REG, .is_symlink = *type == DT_LNK};
    if (listed.is_file) add_file_status(dir.get(), listed);
    entries.push_back(std::move(listed));
  }
  return entries;
}

}  // namespace velumark
