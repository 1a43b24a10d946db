/*
 * Picks a MIME type for an asset from two constant tables. The leading bytes are matched against
 * binary signatures first, and the path's extension decides when none fits. So a file named ".ico"
 * that holds PNG data is reported as image/png. The returned views point at string literals and
 * stay valid for the whole run.
 */
#include "shell/content_type.hpp"

#include <array>
#include <optional>

namespace velumark {
namespace {

// The magic needs a literal with the sv suffix: some signatures contain zero bytes, and a view
// made from a plain C string would end at the first one.
struct Signature {
  // Not zero for formats that put other data first: a WebP file has "RIFF" and a length in its
  // first 8 bytes.
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

using namespace std::string_view_literals;

// Binary formats only: text is never sniffed, so scripts and pages take their extension's type.
constexpr std::array signatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{8, "WEBP"sv, "image/webp"sv},
    Signature{0, "BM"sv, "image/bmp"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "\x00\x61\x73\x6D"sv, "application/wasm"sv},
    Signature{4, "ftyp"sv, "video/mp4"sv},
};

struct Extension {
  std::string_view extension;
  std::string_view type;
};

// Extensions are compared exactly, without the dot and with case respected; one that is not listed
// falls back to text/html.
constexpr std::array extensions{
    Extension{"css"sv, "text/css"sv},
    Extension{"less"sv, "text/css"sv},
    Extension{"sass"sv, "text/css"sv},
    Extension{"styl"sv, "text/css"sv},
    Extension{"csv"sv, "text/csv"sv},
    Extension{"html"sv, "text/html"sv},
    Extension{"ico"sv, "image/vnd.microsoft.icon"sv},
    Extension{"js"sv, "text/javascript"sv},
    Extension{"mjs"sv, "text/javascript"sv},
    Extension{"json"sv, "application/json"sv},
    Extension{"jsonld"sv, "application/ld+json"sv},
    Extension{"mp4"sv, "video/mp4"sv},
    Extension{"rtf"sv, "application/rtf"sv},
    Extension{"svg"sv, "image/svg+xml"sv},
    Extension{"txt"sv, "text/plain"sv},
    Extension{"bin"sv, "application/octet-stream"sv},
};

std::optional<std::string_view> sniff(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const auto& signature : signatures) {
    // The offset is clamped because substr throws when it starts past the end: 3 bytes tested at
    // offset 8 give an empty view, which matches no signature.
    if (text.substr(std::min(signature.offset, text.size())).starts_with(signature.magic)) {
      return signature.type;
    }
  }
  return std::nullopt;
}

std::string_view by_extension(std::string_view path) {
  // With several dots the last one counts, so "index.min.js" has the extension "js".
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const auto extension = path.substr(dot + 1);
  for (const auto& entry : extensions) {
    if (entry.extension == extension) return entry.type;
  }
  return "text/html";
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
  // SVG is text, so its type comes from the extension whatever its first bytes are.
  if (!path.ends_with(".svg")) {
    if (const auto sniffed = sniff(bytes)) return *sniffed;
  }
  return by_extension(path);
}

}  // namespace velumark
