#include "host/fs/io_failure.hpp"

#include <array>
#include <cstring>
#include <string>

namespace velumark {

Failure io_failure(std::string_view what, std::string_view path, int error_number) {
  // The GNU strerror_r: thread-safe, and it may answer with a static text instead of the buffer.
  std::array<char, 256> buffer{};
  const char* description = ::strerror_r(error_number, buffer.data(), buffer.size());
  return Failure{std::string(what) + std::string(path) + " with error: " + description};
}

}  // namespace velumark
