/*
 * Reads a file's bytes between two looks at its version, so that bytes and version belong
 * together. The file is opened once; an attempt takes the version, reads in chunks up to the limit
 * and takes the version again. Equal versions end the loop, otherwise the same descriptor is
 * rewound for another round. Only a caller that set a limit is told the whole size when more bytes
 * follow.
 */
#include "host/fs/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include "host/common/open_nonblocking.hpp"
#include "host/common/unique_fd.hpp"
#include "host/fs/file_version.hpp"
#include "host/fs/io_failure.hpp"

namespace velumark {
namespace {

constexpr int read_attempts = 4;

Result<std::vector<std::uint8_t>> read_all(int fd, const std::filesystem::path& path, std::uint64_t max_bytes) {
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  while (bytes.size() < max_bytes) {
    // With a limit of 100000 and full reads, the first read asks for 65536 bytes and the second
    // for 34464, so the result cannot pass the limit.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), max_bytes - bytes.size()));
    const ssize_t count = ::read(fd, chunk.data(), wanted);
    if (count == 0) return bytes;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return io_failure("failed to read file as text at path: ", path.native(), errno);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  }
  return bytes;
}

// The whole size of a file read only up to its limit; nothing when the limit let all of it through.
std::optional<std::uint64_t> cut_from(int fd, std::uint64_t read) {
  struct stat status {};
  // A failed fstat counts as not cut: the caller still gets the bytes, without a size, rather than
  // an error.
  if (::fstat(fd, &status) != 0 || static_cast<std::uint64_t>(status.st_size) <= read) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

Result<FileContents> read_file(const std::filesystem::path& path, std::optional<std::uint64_t> max_bytes) {
  const std::uint64_t limit = max_bytes.value_or(std::numeric_limits<std::uint64_t>::max());
  const OpenedFile opened = open_nonblocking(path, O_RDONLY);
  if (opened.special) {
    return Failure{"failed to open file at path: " + path.native() + " with error: " + std::string(special_file_error)};
  }
  if (!opened.fd.valid()) return io_failure("failed to open file at path: ", path.native(), opened.error_number);
  const UniqueFd& file = opened.fd;
  for (int attempt = 1;; ++attempt) {
    auto before = file_version_of(file.get());
    auto bytes = read_all(file.get(), path, limit);
    if (!bytes.ok()) return Failure{bytes.error()};
    // A file that cannot be read from the start again gives what came.
    if (file_version_of(file.get()) == before || attempt == read_attempts || ::lseek(file.get(), 0, SEEK_SET) != 0) {
      // Taken before the move on the next line, because the vector's size is unspecified after it
      // and cut_from still needs the number.
      const auto size = bytes.value().size();
      return FileContents{std::move(bytes.value()), std::move(before),
                          max_bytes ? cut_from(file.get(), size) : std::nullopt};
    }
  }
}

}  // namespace velumark
