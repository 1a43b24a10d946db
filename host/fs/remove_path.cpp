#include "host/fs/remove_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/common/path_lock.hpp"
#include "host/fs/io_failure.hpp"

namespace velumark {
namespace {

int remove_directory(const std::filesystem::path& path, bool recursive) {
  if (!recursive) return ::rmdir(path.c_str()) == 0 ? 0 : errno;
  std::error_code error;
  std::filesystem::remove_all(path, error);
  return error.value();
}

}  // namespace

Result<std::monostate> remove_path(const std::filesystem::path& path, bool recursive,
                                   const std::optional<ExpectedVersion>& expected) {
  const PathLock lock(path);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return io_failure("failed to get metadata of path: ", path.native(), errno);
  if (expected && !holds_expected(path, *expected)) return changed_on_disk(path);
  const int error =
      S_ISDIR(status.st_mode) ? remove_directory(path, recursive) : (::unlink(path.c_str()) == 0 ? 0 : errno);
  if (error != 0) return io_failure("failed to remove path: ", path.native(), error);
  return std::monostate{};
}

}  // namespace velumark
