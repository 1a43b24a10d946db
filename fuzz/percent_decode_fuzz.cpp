// Decoding never fails, and what it makes is what the input spells.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/percent_decode.hpp"

namespace {

std::string encode_every_byte(std::string_view bytes) {
  static constexpr std::string_view hex = "0123456789abcdef";
  std::string encoded;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    encoded += {'%', hex[byte >> 4], hex[byte & 15]};
  }
  return encoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (velumark::percent_decode_bytes(encode_every_byte(input)) != input) std::abort();
  const std::string bytes = velumark::percent_decode_bytes(input);
  const std::string text = velumark::percent_decode(input);
  if (text != velumark::to_valid_utf8(bytes)) std::abort();
  // Valid text is left alone, so a second pass changes nothing.
  if (velumark::to_valid_utf8(text) != text) std::abort();
  return 0;
}
