#pragma once

#include <string_view>

namespace velumark {

/// Writes every byte to `fd`, through short writes and interruptions; 0 or the error number.
int write_all(int fd, std::string_view bytes);

}  // namespace velumark
