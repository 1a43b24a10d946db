#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velumark {

/// A folder's notes as `fs.list_notes` answers them: one buffer the page decodes in a single pass, without a
/// JSON object per note. Numbers are little-endian:
///   u32 count, u32 byte length of the text;
///   f64 × count: each note's modification time in ms, NaN where the listing may not tell it;
///   u32 × 2·count: each note's name length, then its version's length, in UTF-16 code units;
///   the text: each note's name then its version (empty where untold), as one UTF-8 string.
/// UTF-16 lengths let the page decode the text once and cut the names out of the string it gets.
class NoteListing {
 public:
  /// `name` must be valid UTF-8.
  void add(std::string_view name, std::optional<std::int64_t> mtime, std::string_view version);
  [[nodiscard]] std::vector<std::uint8_t> bytes() const;

 private:
  std::vector<double> times_;
  std::vector<std::uint32_t> lengths_;
  std::string text_;
};

/// The UTF-16 code units of valid UTF-8 `text`.
std::uint32_t utf16_length(std::string_view text);

}  // namespace velumark
