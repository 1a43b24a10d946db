// The bytes of a "config.json" as the settings store reads them: any file gives members or a
// reason, and the members it gives are written back and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/store/codec.hpp"
#include "host/store/contents.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const velumark::StoreCodec codec = velumark::json_store_codec();
  const auto members = codec.deserialize(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!members.ok() || !members.value().is_object()) return 0;
  const auto cache = velumark::merge_over_defaults({{"leftPanelWidth", 280}}, members.value(), false);
  const auto written = codec.serialize(cache);
  if (!written.ok()) return 0;
  const auto again = codec.deserialize(written.value());
  if (!again.ok() || again.value() != cache) std::abort();
  return 0;
}
