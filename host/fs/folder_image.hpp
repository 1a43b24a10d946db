#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velumark {

/// The largest picture a note shows, in bytes.
inline constexpr std::uint64_t max_image_bytes = 20 * 1024 * 1024;

/// A picture's bytes, its media type as its first bytes tell it, and the version they were read from.
struct FolderImage {
  std::vector<std::uint8_t> bytes;
  std::string type;
  std::optional<std::string> version;
};

/// Where `relative` ("attachments/a b.png", "/" between names) leads inside `folder`, links
/// resolved; refused when it names no file inside the folder or below it: an absolute path, a ".."
/// or empty name, a link that points out, or nothing there.
Result<std::filesystem::path> image_inside(const std::filesystem::path& folder, std::string_view relative);

/// The picture at `path`: refused when it is no regular file, larger than `max_image_bytes`, or no image.
Result<FolderImage> read_folder_image(const std::filesystem::path& path);

}  // namespace velumark
