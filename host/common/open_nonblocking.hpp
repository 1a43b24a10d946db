#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "host/common/unique_fd.hpp"

namespace velumark {

/// What `open_nonblocking` gave: the open file, or why there is none.
struct OpenedFile {
  UniqueFd fd{-1};
  int error_number = 0;  // the open failed with it
  bool special = false;  // a FIFO, device or socket is there: refused
};

/// How a refused special file is told.
inline constexpr std::string_view special_file_error = "not a regular file";

/// Opens `path` (links followed) with `flags` and `mode`, never blocking: a FIFO that nobody writes
/// or reads would hold the thread for ever, and a device or socket is no file of the user's either.
/// A special file already there is refused before it is opened; one that took the place in between
/// is opened without blocking (O_NONBLOCK, which a regular file ignores) and closed again. A folder
/// opens as it would otherwise: reading or writing it fails with EISDIR.
OpenedFile open_nonblocking(const std::filesystem::path& path, int flags, mode_t mode = 0);

}  // namespace velumark
