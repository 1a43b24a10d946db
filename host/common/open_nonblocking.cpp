/*
 * Opens a file without blocking, checking its type before and after the open.
 */
#include "host/common/open_nonblocking.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace velumark {
namespace {

bool is_special(const struct stat& status) { return !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode); }

}  // namespace

OpenedFile open_nonblocking(const std::filesystem::path& path, int flags, mode_t mode) {
  struct stat status {};
  // A failed stat is passed over: the path may be missing and flags may ask to create it;
  // otherwise open reports the error.
  if (::stat(path.c_str(), &status) == 0 && is_special(status)) return {.special = true};
  UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (!fd.valid()) return {.error_number = errno};
  if (::fstat(fd.get(), &status) != 0) return {.error_number = errno};
  if (is_special(status)) return {.special = true};
  return {.fd = std::move(fd)};
}

}  // namespace velumark
