/*
 * Removes one directory entry under the path's lock: lstat finds what kind it is, the expected
 * version is compared if one was given, and only then is rmdir or unlink called. A missing path
 * therefore fails at lstat, before any version check.
 */
#include "host/fs/remove_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/common/path_lock.hpp"
#include "host/fs/io_failure.hpp"

namespace velumark {
namespace {

int remove_entry(const std::filesystem::path& path, const struct stat& status) {
  // The type comes from lstat, so a link to a folder is unlinked and not passed to rmdir.
  const int removed = S_ISDIR(status.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  return removed == 0 ? 0 : errno;
}

}  // namespace

Result<std::monostate> remove_path(const std::filesystem::path& path, const std::optional<ExpectedVersion>& expected) {
  const PathLock lock(path);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return io_failure("failed to get metadata of path: ", path.native(), errno);
  if (expected && !holds_expected(path, *expected)) return changed_on_disk(path);
  const int error = remove_entry(path, status);
  if (error != 0) return io_failure("failed to remove path: ", path.native(), error);
  return std::monostate{};
}

}  // namespace velumark
