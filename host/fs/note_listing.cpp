/*
 * Packs a folder's notes into one binary buffer. Each add appends to three parallel stores, so
 * note i has its time at index i, its two lengths at 2i and 2i + 1, and its text after that of the
 * notes before it. The final buffer is a short header followed by the stores end to end.
 */
#include "host/fs/note_listing.hpp"

#include <bit>
#include <cstring>
#include <limits>

namespace velumark {
namespace {

static_assert(std::endian::native == std::endian::little, "the listing's numbers are written as the host holds them");

// Eight bytes, so the doubles that follow start at a multiple of 8, and the 4-byte lengths after
// them stay aligned too.
constexpr std::size_t header_bytes = 2 * sizeof(std::uint32_t);

template <typename T>
std::uint8_t* put(std::uint8_t* at, const T* values, std::size_t count) {
  // An empty vector may hand over a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (count != 0) std::memcpy(at, values, count * sizeof(T));
  return at + count * sizeof(T);
}

}  // namespace

// Continuation bytes add nothing: "é" (C3 A9) counts 1, while F0 9F 98 80 counts 2, both from its
// first byte.
std::uint32_t utf16_length(std::string_view text) {
  std::uint32_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Each character's first byte counts once; a four-byte one stands for a surrogate pair.
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

void NoteListing::add(std::string_view name, std::optional<std::int64_t> mtime, std::string_view version) {
  times_.push_back(mtime ? static_cast<double>(*mtime) : std::numeric_limits<double>::quiet_NaN());
  lengths_.push_back(utf16_length(name));
  lengths_.push_back(utf16_length(version));
  text_.append(name);
  text_.append(version);
}

std::vector<std::uint8_t> NoteListing::bytes() const {
  const std::uint32_t head[] = {static_cast<std::uint32_t>(times_.size()), static_cast<std::uint32_t>(text_.size())};
  // One note "a.md" with version "7" takes 8 + 8 + 8 + 5 = 29 bytes.
  std::vector<std::uint8_t> out(header_bytes + times_.size() * sizeof(double) +
                                lengths_.size() * sizeof(std::uint32_t) + text_.size());
  std::uint8_t* at = put(out.data(), head, 2);
  at = put(at, times_.data(), times_.size());
  at = put(at, lengths_.data(), lengths_.size());
  put(at, text_.data(), text_.size());
  return out;
}

}  // namespace velumark
