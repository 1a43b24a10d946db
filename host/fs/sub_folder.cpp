/*
 * Decides whether a name is a plain one, and creates a folder of a given name under a parent,
 * treating a real directory already there as success. make_sub_folder does not check the name
 * itself, so a caller must do that first.
 */
#include "host/fs/sub_folder.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "host/fs/io_failure.hpp"

namespace velumark {

bool plain_folder_name(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

Result<std::monostate> make_sub_folder(const std::filesystem::path& folder, std::string_view name) {
  const auto path = folder / name;
  if (::mkdir(path.c_str(), 0777) == 0) return std::monostate{};
  // Saved because lstat can overwrite errno.
  const int error = errno;
  struct stat status {};
  if (error == EEXIST && ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return std::monostate{};
  // EEXIST is reported as ENOTDIR, since an existing folder has already returned success above.
  return io_failure("failed to create folder at path: ", path.native(), error == EEXIST ? ENOTDIR : error);
}

}  // namespace velumark
