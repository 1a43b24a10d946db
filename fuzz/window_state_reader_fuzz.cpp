// The bytes of a ".window-state.json": any file gives the saved windows or none, and the windows
// it gives are written back and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/window_state/state_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto cache = velumark::parse_window_state_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!cache) return 0;
  if (velumark::parse_window_state_json(velumark::window_state_json(*cache)) != cache) std::abort();
  return 0;
}
