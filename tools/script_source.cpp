/*
 * Turns a script's text into a quoted SHA-256 source for a content security policy, by normalizing
 * line ends, hashing the result and encoding the digest in Base64.
 */
#include "tools/script_source.hpp"

#include "tools/sha256.hpp"

namespace velumark::tools {
namespace {

// Packs three bytes into 24 bits and emits four 6-bit characters. For 32 bytes the last group
// starts at 30 with left == 2, giving three characters and one '=', 44 in all.
std::string base64(const std::array<std::uint8_t, 32>& bytes) {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    const std::uint32_t group = std::uint32_t{bytes[at]} << 16 | (left > 1 ? std::uint32_t{bytes[at + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[at + 2]} : 0);
    out.push_back(alphabet[group >> 18 & 63]);
    out.push_back(alphabet[group >> 12 & 63]);
    out.push_back(left > 1 ? alphabet[group >> 6 & 63] : '=');
    out.push_back(left > 2 ? alphabet[group & 63] : '=');
  }
  return out;
}

std::string without_carriage_returns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when LF follows: "\r\r\n" becomes "\r\n", and a CR at the very end stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::string script_source_digest(std::string_view script) {
  return "'sha256-" + base64(sha256(without_carriage_returns(script))) + "'";
}

}  // namespace velumark::tools
