#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velumark::json_test {

/// `inner` inside `depth` arrays: "[[inner]]" for 2.
inline std::string nested_arrays(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

/// `inner` inside `depth` objects, each the value of the key "a".
inline std::string nested_objects(std::size_t depth, std::string_view inner = "1") {
  std::string text;
  for (std::size_t level = 0; level < depth; ++level) text += "{\"a\":";
  return text + std::string(inner) + std::string(depth, '}');
}

}  // namespace velumark::json_test
