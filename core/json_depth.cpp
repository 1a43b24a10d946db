#include "core/json_depth.hpp"

#include <vector>

namespace velumark {
namespace {

// Only a bracket outside a string opens or closes a level, and only before a NUL outside a string,
// where the parser takes the text to end. A text that is no JSON may count wrong here, but then
// the parser refuses it at its first error, before any deeper level.
bool nests_too_deep(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '\0') {
      return false;
    } else if (c == '[' || c == '{') {
      if (++depth > max_json_depth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::size_t json_depth(const nlohmann::json& value) {
  std::size_t depth = 0;
  std::vector<const nlohmann::json*> level{&value};
  while (true) {
    std::vector<const nlohmann::json*> below;
    bool nested = false;
    for (const auto* item : level) {
      if (!item->is_structured()) continue;
      nested = true;
      for (const auto& child : *item) below.push_back(&child);
    }
    if (!nested) return depth;
    ++depth;
    level = std::move(below);
  }
}

Result<nlohmann::json> parse_json_within_depth(std::string_view text) {
  if (nests_too_deep(text)) return Failure{std::string(json_too_deep)};
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return Failure{"not JSON"};
  return parsed;
}

Result<nlohmann::json> parse_json_within_depth(std::span<const std::uint8_t> bytes) {
  return parse_json_within_depth(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace velumark
