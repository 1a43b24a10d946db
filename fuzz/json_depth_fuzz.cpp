// Any text through the depth-limited JSON reader, against the library's own parser, which reads any
// depth without recursion: the reader refuses exactly the texts that are no JSON or nest deeper
// than the limit, and reads every other one to the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json_depth.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bounded = velumark::parse_json_within_depth(text);
  const auto plain = nlohmann::json::parse(text, nullptr, false);
  if (plain.is_discarded()) {
    if (bounded.ok()) std::abort();
    return 0;
  }
  // Only measured and compared within the limit: both take recursion beyond it.
  if (velumark::json_depth(plain) > velumark::max_json_depth) {
    if (bounded.ok() || bounded.error() != velumark::json_too_deep) std::abort();
    return 0;
  }
  if (!bounded.ok() || bounded.value() != plain) std::abort();
  return 0;
}
