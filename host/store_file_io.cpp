/*
 * Reads and replaces whole files with POSIX calls. A write resolves a symbolic link, creates the
 * parent folder, fills a temporary file in that folder, flushes it, and only then renames it over
 * the target. Readers therefore see either the old content or the new, and a step that fails
 * before or at the rename removes the temporary file and reports the path with the system's
 * message. No state is shared between calls except the counter that names temporary files.
 */
#include "host/store_file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

namespace velumark {
namespace {

// Owns one descriptor and closes it on every return path. It cannot be copied, since two owners
// would close the same number twice. An explicit close swaps in -1 first, so the destructor does
// nothing afterwards.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  /// Closes now, so that a late write error that close reports is not lost.
  [[nodiscard]] bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

Failure failure(std::string_view what, const std::filesystem::path& path, int code) {
  return {std::string(what) + " \"" + path.string() + "\": " + std::generic_category().message(code)};
}

// A rename onto a link would replace the link itself, so the write must aim at the file behind it.
// If the link cannot be resolved, the path is used as it came.
std::filesystem::path follow_link(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  auto target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target;
}

std::optional<mode_t> existing_mode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // The mask keeps the permission, set-id and sticky bits and drops the file type.
  return info.st_mode & 07777;
}

// Short and unique within the process, so a long target name never makes the temporary one too long.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  // Atomic, so threads writing at the same time get different names; the process id separates
  // processes.
  static std::atomic<unsigned> counter{0};
  const auto name = ".store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
  return target.parent_path() / name;
}

// A write may take only part of the bytes: if 4096 of 10000 go out, the next round starts at byte
// 4096. An interrupted call is simply repeated.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

Result<std::monostate> write_new_file(const std::filesystem::path& path, std::string_view bytes,
                                      std::optional<mode_t> mode) {
  // O_EXCL refuses a name that already exists instead of overwriting it. Without an old mode, 0666
  // less the process's umask stays in force.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.valid()) return failure("cannot create", path, errno);
  // The mode is set before the first byte, so the content of a private file is never readable
  // under wider permissions. The chain stops at the first failure, leaving its errno for the
  // report.
  const bool written = (!mode || ::fchmod(file.get(), *mode) == 0) && write_all(file.get(), bytes) &&
                       ::fsync(file.get()) == 0 && file.close();
  if (written) return std::monostate{};
  // Saved first, because unlink may change errno.
  const int code = errno;
  ::unlink(path.c_str());
  return failure("cannot write", path, code);
}

// Makes the rename itself durable; a folder that cannot be synced still holds the new file.
void sync_folder(const std::filesystem::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

Result<std::string> read_store_file(const std::filesystem::path& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return failure("cannot open", path, errno);
  std::string content;
  char buffer[8192];
  for (;;) {
    const auto count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return failure("cannot read", path, errno);
    if (count == 0) return content;
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

Result<std::monostate> write_store_file(const std::filesystem::path& path, std::string_view bytes) {
  const auto target = follow_link(path);
  const auto folder = target.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return failure("cannot create folder", folder, error.value());
  // In the target's own folder, since a rename cannot cross file systems.
  const auto temporary = temporary_beside(target);
  const auto written = write_new_file(temporary, bytes, existing_mode(target));
  if (!written.ok()) return written;
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return failure("cannot replace", target, code);
  }
  sync_folder(folder);
  return std::monostate{};
}

}  // namespace velumark
