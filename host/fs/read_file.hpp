#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace velumark {

/// A file's bytes (its beginning, when a limit cut them short) and the version they were read from.
struct FileContents {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> version;
  /// The file's whole size, when more bytes follow than the limit let through.
  std::optional<std::uint64_t> cut_from;
};

/// The file's bytes, unchanged, with the version of exactly those bytes: a file that changes while
/// it is read is read again, a few times at most. One that never holds still gets the version from
/// before its last read, so a save against it is refused rather than let over a change unseen.
/// A FIFO, device or socket is refused unread (see `open_nonblocking`). With `max_bytes`, no more
/// than that is read, so a huge file never has to fit in memory.
Result<FileContents> read_file(const std::filesystem::path& path,
                               std::optional<std::uint64_t> max_bytes = std::nullopt);

}  // namespace velumark
