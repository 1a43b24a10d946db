#pragma once

#include <filesystem>

namespace velumark {

/// Where a chain of symbolic links ends, or the link it broke off at and why.
struct LinkEnd {
  std::filesystem::path path;
  int error_number = 0;
};

/// Follows the links at `path` itself (not those among its folders) to the file they end at, which
/// may be missing. Gives up on a link that cannot be read, and with ELOOP after 40 links.
LinkEnd link_end(std::filesystem::path path);

}  // namespace velumark
