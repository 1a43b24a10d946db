#pragma once

#include <string>
#include <string_view>

namespace velumark {

/// Decodes %XX escapes into the bytes they stand for, valid UTF-8 or not; a "%" without two hex
/// digits after it stays as it is.
std::string percent_decode_bytes(std::string_view text);

/// Decodes %XX escapes; byte sequences that are not valid UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text);

/// Replaces every invalid UTF-8 sequence with U+FFFD (one per maximal invalid subpart).
std::string to_valid_utf8(std::string_view bytes);

}  // namespace velumark
