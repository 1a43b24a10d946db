#include "host/fs/expected_version.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/fs/file_version.hpp"

namespace velumark {

ExpectedVersion expected_version(std::string text) {
  if (text == "absent") return {};
  return {std::move(text)};
}

bool holds_expected(const std::filesystem::path& path, const ExpectedVersion& expected) {
  struct statx status {};
  // Only a file known to be missing is missing; one that cannot be looked at may be any version.
  if (::statx(AT_FDCWD, path.c_str(), 0, file_version_fields, &status) != 0) return errno == ENOENT || errno == ENOTDIR;
  return expected.version && file_version(status) == expected.version;
}

Failure changed_on_disk(const std::filesystem::path& path) {
  return Failure{"the file changed on disk since it was read: " + path.native()};
}

}  // namespace velumark
