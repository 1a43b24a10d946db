#include "host/atomic_file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/temp_file.hpp"
#include "host/unique_fd.hpp"
#include "host/write_all.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

constexpr int max_link_hops = 40;

// Where a chain of symbolic links ends, or the link it broke off at and why.
struct LinkEnd {
  fs::path path;
  int error_number = 0;
};

LinkEnd link_end(fs::path path) {
  for (int hops = 0; hops <= max_link_hops; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return {path};
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return {path, error.value()};
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return {path, ELOOP};
}

// Only a regular file's bits carry over: a folder or pipe in the way is no old version of the file.
std::optional<mode_t> regular_file_mode(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return status.st_mode & 07777;
}

std::optional<ReplaceFailure> fill(TempFile& temp, std::string_view bytes, std::optional<mode_t> old_mode) {
  const auto failed = [&temp](ReplaceStep step, int error_number) {
    return ReplaceFailure{step, temp.path(), error_number};
  };
  // The old bits exactly, not narrowed by the file-creation mask.
  if (old_mode && ::fchmod(temp.fd(), *old_mode) != 0) return failed(ReplaceStep::set_mode, errno);
  if (const int error = write_all(temp.fd(), bytes); error != 0) return failed(ReplaceStep::write, error);
  if (::fsync(temp.fd()) != 0) return failed(ReplaceStep::flush, errno);
  // A failing close can be the first report of a failed write.
  if (const int error = temp.close(); error != 0) return failed(ReplaceStep::close, error);
  return std::nullopt;
}

// Makes the rename itself durable; a folder that cannot be synced still holds the new file.
void sync_folder(const fs::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

std::optional<ReplaceFailure> atomic_file_replace(const fs::path& target, std::string_view bytes,
                                                  mode_t new_file_mode) {
  const LinkEnd end = link_end(target);
  if (end.error_number != 0) return ReplaceFailure{ReplaceStep::follow_link, end.path, end.error_number};
  const fs::path& real = end.path;
  const auto old_mode = regular_file_mode(real);
  // Created no more open than the file it becomes, so the new text is never readable more widely.
  TempFile temp(real.parent_path(), old_mode.value_or(new_file_mode));
  if (temp.open_error() != 0) return ReplaceFailure{ReplaceStep::create, temp.path(), temp.open_error()};
  if (auto failed = fill(temp, bytes, old_mode)) return failed;
  // Only now is the target's own name used, so a name the folder cannot take fails here.
  if (const int error = temp.rename_over(real); error != 0) return ReplaceFailure{ReplaceStep::rename, real, error};
  sync_folder(real.parent_path());
  return std::nullopt;
}

}  // namespace velumark
