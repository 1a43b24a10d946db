/*
 * Reads a folder in one pass, adding each regular "*.md" file to a NoteListing and handing every
 * other name to the clean-up of stale temporaries. Status calls go through the open directory's
 * descriptor, so they concern the folder that was opened even if its path is renamed meanwhile.
 */
#include "host/fs/list_notes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "core/percent_decode.hpp"
#include "host/fs/file_version.hpp"
#include "host/fs/io_failure.hpp"
#include "host/fs/note_listing.hpp"
#include "host/fs/path_status.hpp"
#include "host/fs/stale_temporaries.hpp"

namespace velumark {
namespace {

// unique_ptr skips its deleter for null, so a failed opendir never reaches closedir.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool is_regular(DIR* dir, const dirent& entry) {
  // A link has a type of its own and is refused here; AT_SYMLINK_NOFOLLOW below gives the same
  // answer.
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_REG;
  // Some file systems leave the type unknown; the entry's own status then says.
  struct stat status {};
  return ::fstatat(::dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

// The same milliseconds and version `stat` tells; none for a file gone (or no longer a file) since it was listed.
void add_note(DIR* dir, std::string_view name, bool told, NoteListing& listing) {
  // statx gets only name.data(), so `name` must view a NUL-terminated string, as d_name is.
  struct statx status {};
  if (!told ||
      ::statx(::dirfd(dir), name.data(), AT_SYMLINK_NOFOLLOW, file_version_fields | STATX_TYPE, &status) != 0 ||
      !S_ISREG(status.stx_mode)) {
    listing.add(name, std::nullopt, {});
    return;
  }
  const auto version = file_version(status);
  listing.add(name, milliseconds(status, STATX_MTIME, status.stx_mtime), version ? *version : std::string_view());
}

}  // namespace

Result<std::vector<std::uint8_t>> list_notes(const std::filesystem::path& folder, const EntryCheck& told) {
  const DirHandle dir(::opendir(folder.c_str()));
  if (!dir) return io_failure("failed to read directory at path: ", folder.native(), errno);
  NoteListing listing;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (!name.ends_with(".md")) {
      remove_if_stale_temporary(::dirfd(dir.get()), entry->d_name);
      continue;
    }
    // Decoding changes a name only if it holds invalid bytes, so a difference marks it as not
    // UTF-8.
    if (!is_regular(dir.get(), *entry) || to_valid_utf8(name) != name) continue;
    add_note(dir.get(), name, told.allows(name), listing);
  }
  return listing.bytes();
}

}  // namespace velumark
