#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velumark {

/// The response header that carries the version of the file an operation read or wrote.
inline constexpr std::string_view file_version_header = "X-Velumark-Version";

/// What `file_version` needs of a `statx`.
inline constexpr unsigned file_version_fields = STATX_MTIME | STATX_SIZE | STATX_INO;

/// A file's version as the page compares it, for equality only: "<mtime>.<size>.<inode>" in
/// decimal, the modification time in nanoseconds since 1970-01-01T00:00:00Z. A replacement by
/// rename changes the inode, a write in place the time or the size. Nothing when the status lacks
/// one of the three.
std::optional<std::string> file_version(const struct statx& status);

/// The version of the file at `path`, links followed; nothing when there is none.
std::optional<std::string> file_version_of(const std::filesystem::path& path);

/// The version of an open file.
std::optional<std::string> file_version_of(int fd);

}  // namespace velumark
