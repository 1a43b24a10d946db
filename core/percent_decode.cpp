/*
 * Decodes percent escapes in two passes: the first turns escapes into raw bytes, the second
 * repairs those bytes into valid UTF-8. The order matters, since one character may be spread over
 * several escapes. The repair looks up what each lead byte permits, measures how much of that
 * sequence is present, then copies it whole or writes one replacement.
 */
#include "core/percent_decode.hpp"

#include <cstdint>
#include <optional>

namespace velumark {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// A lead byte's sequence length and the allowed range of its first continuation byte,
// which excludes overlong forms, surrogates and code points above U+10FFFF.
struct Lead {
  std::size_t length;
  std::uint8_t low;
  std::uint8_t high;
};

// Nothing is returned for bytes that cannot start a sequence: stray continuation bytes, 0xC0, 0xC1
// and 0xF5 upwards.
std::optional<Lead> lead_of(std::uint8_t byte) {
  if (byte < 0x80) return Lead{1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return Lead{2, 0x80, 0xBF};
  if (byte == 0xE0) return Lead{3, 0xA0, 0xBF};
  if (byte == 0xED) return Lead{3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return Lead{3, 0x80, 0xBF};
  if (byte == 0xF0) return Lead{4, 0x90, 0xBF};
  if (byte == 0xF4) return Lead{4, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return Lead{4, 0x80, 0xBF};
  return std::nullopt;
}

// How many bytes from `at` belong to the sequence its lead byte starts (complete or not).
std::size_t matched_prefix(std::string_view s, std::size_t at, const Lead& lead) {
  // The lead byte counts as matched, so the result is at least 1 and the caller's loop moves on.
  std::size_t count = 1;
  while (count < lead.length && at + count < s.size()) {
    const auto byte = static_cast<std::uint8_t>(s[at + count]);
    // Only the first continuation byte has a range that depends on the lead; later ones take 0x80
    // to 0xBF.
    const std::uint8_t low = count == 1 ? lead.low : 0x80;
    const std::uint8_t high = count == 1 ? lead.high : 0xBF;
    if (byte < low || byte > high) break;
    ++count;
  }
  return count;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = lead_of(static_cast<std::uint8_t>(bytes[at]));
    const std::size_t matched = lead ? matched_prefix(bytes, at, *lead) : 1;
    if (lead && matched == lead->length) {
      out.append(bytes.substr(at, matched));
    } else {
      out.append(replacement);
    }
    // Skips just the matched bytes, so the one that broke the sequence is read again as a possible
    // lead: E2 82 "b" gives one U+FFFD, then "b".
    at += matched;
  }
  return out;
}

std::string percent_decode_bytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" passes with i = 0, since 2 < 3, while "%4" is
    // copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        bytes.push_back(static_cast<char>(*high * 16 + *low));
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

std::string percent_decode(std::string_view text) { return to_valid_utf8(percent_decode_bytes(text)); }

}  // namespace velumark
