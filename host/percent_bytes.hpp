#pragma once

#include <string>
#include <string_view>

namespace velumark {

/// Decodes %XX escapes into the bytes they stand for, valid UTF-8 or not; a "%" without two hex
/// digits after it stays as it is.
std::string percent_decode_bytes(std::string_view text);

}  // namespace velumark
