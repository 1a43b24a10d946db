#include "host/atomic_file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace velumark {
namespace {

namespace fs = std::filesystem;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  /// Closes now, because a failing close can be the first report of a failed write.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

Failure failure(const std::string& doing, const fs::path& path) {
  return {"failed to " + doing + " " + path.string() + ": " + std::strerror(errno)};
}

// Replacing the link itself would cut it off from the file it points at.
fs::path resolved(const fs::path& target) {
  std::error_code error;
  if (!fs::is_symlink(target, error)) return target;
  const fs::path real = fs::weakly_canonical(target, error);
  return error ? target : real;
}

std::optional<mode_t> existing_mode(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_mode & 07777;
}

fs::path temporary_beside(const fs::path& target) {
  std::random_device random;
  const auto tag = (static_cast<unsigned long long>(random()) << 32) | random();
  return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(tag) + ".tmp");
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

Result<std::monostate> fill(FileDescriptor& file, const fs::path& temporary, std::string_view bytes,
                            std::optional<mode_t> mode) {
  if (mode && ::fchmod(file.get(), *mode) != 0) return failure("set the mode of", temporary);
  if (!write_all(file.get(), bytes)) return failure("write", temporary);
  if (::fsync(file.get()) != 0) return failure("flush", temporary);
  if (!file.close()) return failure("close", temporary);
  return std::monostate{};
}

}  // namespace

Result<std::monostate> atomic_file_replace(const fs::path& target, std::string_view bytes) {
  const fs::path real = resolved(target);
  const fs::path temporary = temporary_beside(real);
  // 0666 before the file-creation mask, as a plain create would give a new file.
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0) return failure("create", temporary);
  auto filled = fill(file, temporary, bytes, existing_mode(real));
  if (filled.ok() && ::rename(temporary.c_str(), real.c_str()) != 0) filled = failure("replace", real);
  if (!filled.ok()) ::unlink(temporary.c_str());
  return filled;
}

}  // namespace velumark
