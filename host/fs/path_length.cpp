/*
 * Accepts a path of at most PATH_MAX - 1 bytes, which leaves one byte for the terminating NUL.
 */
#include "host/fs/path_length.hpp"

#include <climits>
#include <string>

namespace velumark {

Result<std::monostate> check_path_length(std::string_view path) {
  if (path.size() < PATH_MAX) return std::monostate{};
  return Failure{"path is too long: " + std::to_string(path.size()) + " bytes, the system takes at most " +
                 std::to_string(PATH_MAX - 1)};
}

}  // namespace velumark
