#pragma once

#include <cstdint>
#include <span>

namespace velumark {

/// Writes every byte to `fd`, through short writes and interruptions; 0 or the error number.
int write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace velumark
