#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace velumark {

/// The status of a path, links followed. Times are milliseconds since 1970-01-01T00:00:00Z,
/// absent where the file system keeps no such time. `version` is given for folders too, not only
/// for files, and is absent with the modification time.
struct PathStatus {
  bool is_file = false;
  bool is_directory = false;
  bool is_symlink = false;
  std::uint64_t size = 0;
  std::optional<std::int64_t> mtime;
  std::optional<std::string> version;
  std::optional<std::int64_t> atime;
  std::optional<std::int64_t> birthtime;
  bool readonly = false;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint32_t mode = 0;
  std::uint64_t nlink = 0;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint64_t rdev = 0;
  std::uint64_t blksize = 0;
  std::uint64_t blocks = 0;
};

/// Milliseconds since 1970-01-01T00:00:00Z: whole seconds × 1000 plus the sub-second part in
/// whole milliseconds; absent when `mask` is not among the times the status carries.
std::optional<std::int64_t> milliseconds(const struct statx& status, unsigned mask, const struct statx_timestamp& time);

/// The status as the page sees it; `fileAttributes`, a Windows-only field, is null here.
nlohmann::ordered_json to_json(const PathStatus& status);

/// Fails with "failed to get metadata of path: " + path + " with error: " + the system error.
Result<PathStatus> read_path_status(const std::filesystem::path& path);

}  // namespace velumark
