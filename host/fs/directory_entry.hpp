#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace velumark {

/// One entry of a listed directory, typed by the entry itself: a symbolic link is a link,
/// neither file nor directory, whatever it points to.
struct DirectoryEntry {
  std::string name;
  bool is_directory = false;
  bool is_file = false;
  bool is_symlink = false;
  // A regular file's modification time and version, so a folder lists without a status request
  // per file.
  std::optional<std::int64_t> mtime{};
  std::optional<std::string> version{};
};

nlohmann::ordered_json to_json(const DirectoryEntry& entry);

/// The entries of `path` in the order the system yields them, without "." and "..". Entries that
/// cannot be read or whose names are not valid UTF-8 are left out.
Result<std::vector<DirectoryEntry>> read_directory(const std::filesystem::path& path);

}  // namespace velumark
