#include "host/write_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/io_failure.hpp"
#include "host/temp_file.hpp"
#include "host/unique_fd.hpp"
#include "host/write_all.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view open_failed = "failed to open file at path: ";
constexpr std::string_view write_failed = "failed to write bytes to file at path: ";
constexpr int max_link_hops = 40;

int open_flags(const WriteOptions& options) {
  // create_new outranks create, so the file is still created when create is false; O_EXCL makes
  // the opening fail on a name that exists.
  const int creation = options.create_new ? O_CREAT | O_EXCL : options.create ? O_CREAT : 0;
  return O_WRONLY | O_CLOEXEC | creation | (options.append ? O_APPEND : O_TRUNC);
}

Result<std::monostate> write_in_place(const fs::path& path, std::span<const std::uint8_t> bytes,
                                      const WriteOptions& options) {
  UniqueFd file(::open(path.c_str(), open_flags(options), options.mode));
  if (!file.valid()) return io_failure(open_failed, path.native(), errno);
  int error = write_all(file.get(), bytes);
  if (error == 0) error = file.close();
  if (error != 0) return io_failure(write_failed, path.native(), error);
  return std::monostate{};
}

// The file a chain of symbolic links ends at, so that the link itself is left in place.
Result<fs::path> link_target(fs::path path) {
  for (int hops = 0; hops <= max_link_hops; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return io_failure(open_failed, path.native(), error.value());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return io_failure(open_failed, path.native(), ELOOP);
}

Result<std::monostate> replace_whole(const fs::path& path, std::span<const std::uint8_t> bytes,
                                     const WriteOptions& options) {
  const auto target = link_target(path);
  if (!target.ok()) return Failure{target.error()};
  struct stat old {};
  const bool exists = ::stat(target.value().c_str(), &old) == 0;
  // Directories, pipes and devices are not replaced by a file: they keep the plain meaning.
  if (exists && !S_ISREG(old.st_mode)) return write_in_place(path, bytes, options);
  const mode_t mode = exists ? old.st_mode & 07777 : options.mode;

  TempFile temp(target.value().parent_path(), mode);
  if (temp.open_error() != 0) return io_failure(open_failed, path.native(), temp.open_error());
  int error = write_all(temp.fd(), bytes);
  // The old bits exactly, not narrowed by the file-creation mask.
  if (error == 0 && exists && ::fchmod(temp.fd(), mode) != 0) error = errno;
  if (error == 0) error = temp.flush();
  if (error != 0) return io_failure(write_failed, path.native(), error);
  // Only now is the target's own name used, so a name the folder cannot take fails here.
  if (const int rename_error = temp.rename_over(target.value()); rename_error != 0) {
    return io_failure(open_failed, path.native(), rename_error);
  }
  return std::monostate{};
}

}  // namespace

Result<std::monostate> write_file(const fs::path& path, std::span<const std::uint8_t> bytes,
                                  const WriteOptions& options) {
  if (options.append || options.create_new || !options.create) return write_in_place(path, bytes, options);
  return replace_whole(path, bytes, options);
}

}  // namespace velumark
