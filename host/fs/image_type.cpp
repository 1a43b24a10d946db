/*
 * Finds an image's media type by comparing its leading bytes with a table of signatures, and scans
 * for an SVG root element only when no binary mark fits. WebP is tested apart from the table
 * because it needs two marks with a gap between them. The first match wins.
 */
#include "host/fs/image_type.hpp"

#include <array>
#include <cctype>

namespace velumark {
namespace {

struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
};

using namespace std::string_view_literals;

// The sv suffix keeps embedded zero bytes. Without it the icon signature would end at its first
// zero, become empty and match every file.
constexpr std::array signatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{0, "\xff\xd8\xff"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{4, "ftypavif"sv, "image/avif"sv},
    Signature{4, "ftypavis"sv, "image/avif"sv},
    Signature{0, "BM"sv, "image/bmp"sv},
    Signature{0, "\0\0\1\0"sv, "image/x-icon"sv},
};

// An SVG's root element comes after at most a byte-order mark, white space, an XML declaration,
// comments and a document type, all within its first few kilobytes.
constexpr std::size_t svg_window = 4096;

bool starts_with(std::string_view text, std::size_t offset, std::string_view prefix) {
  // The length is checked first because substr throws when the offset lies beyond the end.
  return text.size() >= offset + prefix.size() && text.substr(offset, prefix.size()) == prefix;
}

bool is_svg(std::string_view text) {
  text = text.substr(0, svg_window);
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
  for (;;) {
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    std::string_view end;
    // "<!--" has to be tried before "<!", which also fits a comment but would end it at the first
    // ">" inside.
    if (text.starts_with("<?"))
      end = "?>";
    else if (text.starts_with("<!--"))
      end = "-->";
    else if (text.starts_with("<!"))
      end = ">";
    else
      break;
    const auto after = text.find(end);
    if (after == std::string_view::npos) return false;
    text.remove_prefix(after + end.size());
  }
  // A text of just "<svg" has no fifth character to look at. That character must end the name, so
  // "<svgx>" is refused.
  if (!text.starts_with("<svg") || text.size() == 4) return false;
  const char next = text[4];
  return next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next)) != 0;
}

}  // namespace

std::optional<std::string_view> image_type(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (starts_with(text, 0, "RIFF") && starts_with(text, 8, "WEBP")) return "image/webp";
  for (const auto& signature : signatures) {
    if (starts_with(text, signature.offset, signature.bytes)) return signature.type;
  }
  if (is_svg(text)) return "image/svg+xml";
  return std::nullopt;
}

}  // namespace velumark
