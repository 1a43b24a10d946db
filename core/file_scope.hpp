#pragma once

#include <string>
#include <vector>

namespace velumark {

/// Glob patterns bounding the paths a file operation may touch; "$HOME" still unreplaced.
struct FileScope {
  std::vector<std::string> allowed;
  std::vector<std::string> forbidden;
};

}  // namespace velumark
