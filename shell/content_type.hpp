#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velumark {

/// The MIME type of an asset: its bytes' signature first (except for ".svg"), then its extension.
std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace velumark
