#include "host/fs/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "host/common/open_nonblocking.hpp"
#include "host/common/unique_fd.hpp"
#include "host/fs/file_version.hpp"
#include "host/fs/io_failure.hpp"

namespace velumark {
namespace {

constexpr int read_attempts = 4;

Result<std::vector<std::uint8_t>> read_all(int fd, const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  while (true) {
    const ssize_t count = ::read(fd, chunk.data(), chunk.size());
    if (count == 0) return bytes;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return io_failure("failed to read file as text at path: ", path.native(), errno);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  }
}

}  // namespace

Result<FileContents> read_file(const std::filesystem::path& path) {
  const OpenedFile opened = open_nonblocking(path, O_RDONLY);
  if (opened.special) {
    return Failure{"failed to open file at path: " + path.native() + " with error: " + std::string(special_file_error)};
  }
  if (!opened.fd.valid()) return io_failure("failed to open file at path: ", path.native(), opened.error_number);
  const UniqueFd& file = opened.fd;
  for (int attempt = 1;; ++attempt) {
    auto before = file_version_of(file.get());
    auto bytes = read_all(file.get(), path);
    if (!bytes.ok()) return Failure{bytes.error()};
    // A file that cannot be read from the start again gives what came.
    if (file_version_of(file.get()) == before || attempt == read_attempts || ::lseek(file.get(), 0, SEEK_SET) != 0) {
      return FileContents{std::move(bytes.value()), std::move(before)};
    }
  }
}

}  // namespace velumark
