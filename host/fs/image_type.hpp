#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velumark {

/// The image type a file's first bytes show (PNG, JPEG, GIF, WebP, AVIF, BMP, ICO or SVG), as a
/// media type; nothing for anything else. The name of a file says nothing: a note's picture could be
/// any file renamed.
std::optional<std::string_view> image_type(std::span<const std::uint8_t> bytes);

}  // namespace velumark
