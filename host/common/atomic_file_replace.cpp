#include "host/common/atomic_file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/common/link_end.hpp"
#include "host/common/open_nonblocking.hpp"
#include "host/common/temp_file.hpp"
#include "host/common/unique_fd.hpp"
#include "host/common/write_all.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

// The file being replaced, opened for writing: the system answers whether this user may write it,
// exactly as for a plain write. No fd when there is no regular file: a missing file or a folder in
// the way is no old version of the file (a rename over a folder fails by itself); a FIFO, device or
// socket is refused, so it is neither waited on nor replaced by a file.
struct OldFile {
  UniqueFd fd{-1};
  struct stat status {};
  int open_error = 0;
  bool special = false;
};

OldFile open_old_file(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return {};
  OpenedFile opened = open_nonblocking(path, O_WRONLY);
  if (opened.special) return {.special = true};
  if (!opened.fd.valid()) {
    if (opened.error_number == ENOENT || opened.error_number == EISDIR) return {};
    return {.open_error = opened.error_number};
  }
  OldFile old{std::move(opened.fd)};
  if (::fstat(old.fd.get(), &old.status) != 0 || !S_ISREG(old.status.st_mode)) return {};
  return old;
}

// Where the folder takes no new entries, the old file can still be written where it is.
bool folder_refuses_entries(int error_number) { return error_number == EACCES || error_number == EPERM; }

// The old file's owner and group, where the system lets the new file take them.
bool took_owner(const TempFile& temp, const struct stat& old) {
  struct stat made {};
  if (::fstat(temp.fd(), &made) != 0) return false;
  return (made.st_uid == old.st_uid && made.st_gid == old.st_gid) || ::fchown(temp.fd(), old.st_uid, old.st_gid) == 0;
}

std::optional<ReplaceFailure> fill(TempFile& temp, std::string_view bytes) {
  const auto failed = [&temp](ReplaceStep step, int error_number) {
    return ReplaceFailure{step, temp.path(), error_number};
  };
  if (const int error = write_all(temp.fd(), bytes); error != 0) return failed(ReplaceStep::write, error);
  if (::fsync(temp.fd()) != 0) return failed(ReplaceStep::flush, errno);
  // A failing close can be the first report of a failed write.
  if (const int error = temp.close(); error != 0) return failed(ReplaceStep::close, error);
  return std::nullopt;
}

std::optional<ReplaceFailure> refused(const ReplacePrecondition& precondition, const fs::path& target) {
  if (!precondition || precondition(target)) return std::nullopt;
  return ReplaceFailure{ReplaceStep::precondition, target, 0};
}

// Not crash-safe, as a plain write is not; kept for files a rename would turn into another file.
std::optional<ReplaceFailure> write_in_place(UniqueFd& file, const fs::path& path, std::string_view bytes,
                                             const ReplacePrecondition& precondition) {
  if (auto failed = refused(precondition, path)) return failed;
  const auto failed = [&path](ReplaceStep step, int error_number) { return ReplaceFailure{step, path, error_number}; };
  if (::ftruncate(file.get(), 0) != 0) return failed(ReplaceStep::write, errno);
  if (const int error = write_all(file.get(), bytes); error != 0) return failed(ReplaceStep::write, error);
  if (::fsync(file.get()) != 0) return failed(ReplaceStep::flush, errno);
  if (const int error = file.close(); error != 0) return failed(ReplaceStep::close, error);
  return std::nullopt;
}

// Makes the rename itself durable; a folder that cannot be synced still holds the new file.
void sync_folder(const fs::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

std::optional<ReplaceFailure> atomic_file_replace(const fs::path& target, std::string_view bytes, mode_t new_file_mode,
                                                  const ReplacePrecondition& precondition) {
  const LinkEnd end = link_end(target);
  if (end.error_number != 0) return ReplaceFailure{ReplaceStep::follow_link, end.path, end.error_number};
  const fs::path& real = end.path;
  OldFile old = open_old_file(real);
  if (old.special) return ReplaceFailure{ReplaceStep::special_file, real, 0};
  if (old.open_error != 0) return ReplaceFailure{ReplaceStep::open, real, old.open_error};
  const bool exists = old.fd.valid();
  // A rename would leave the other names with the old text.
  if (exists && old.status.st_nlink > 1) return write_in_place(old.fd, real, bytes, precondition);
  // Created no more open than the file it becomes, so the new text is never readable more widely.
  TempFile temp(real.parent_path(), exists ? old.status.st_mode & 07777 : new_file_mode);
  if (temp.open_error() != 0) {
    if (exists && folder_refuses_entries(temp.open_error())) return write_in_place(old.fd, real, bytes, precondition);
    return ReplaceFailure{ReplaceStep::create, temp.path(), temp.open_error()};
  }
  if (exists) {
    // Replaced by a file of another owner, the file would no longer be its owner's.
    if (!took_owner(temp, old.status)) return write_in_place(old.fd, real, bytes, precondition);
    // The old bits exactly, not narrowed by the file-creation mask; set after the owner, whose change
    // clears the set-user-id bits.
    if (::fchmod(temp.fd(), old.status.st_mode & 07777) != 0) {
      return ReplaceFailure{ReplaceStep::set_mode, temp.path(), errno};
    }
  }
  if (auto failed = fill(temp, bytes)) return failed;
  // Checked after the fill, which can take long, so what the check saw is what the rename replaces;
  // a refusal drops the temporary file with `temp`.
  if (auto failed = refused(precondition, real)) return failed;
  // Only now is the target's own name used, so a name the folder cannot take fails here.
  if (const int error = temp.rename_over(real); error != 0) return ReplaceFailure{ReplaceStep::rename, real, error};
  sync_folder(real.parent_path());
  return std::nullopt;
}

}  // namespace velumark
