/*
 * Reads a descriptor to its end in chunks; bytes read before an error stay in the string.
 */
#include "host/common/read_all.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace velumark {

int read_all(int fd, std::string& bytes) {
  std::array<char, 64 * 1024> chunk{};
  while (true) {
    const ssize_t count = ::read(fd, chunk.data(), chunk.size());
    if (count == 0) return 0;
    // A signal interrupted the read before any data came, so it is repeated.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
}

}  // namespace velumark
