/*
 * Supplies the codec used where load options name no other function, and reduces every parse
 * failure to one of two reasons, so the parser's own wording never reaches the message.
 */
#include "host/store/codec.hpp"

#include "core/json_depth.hpp"

namespace velumark {

StoreCodec json_store_codec() {
  return StoreCodec{
      .serialize = [](const nlohmann::json& cache) -> Result<std::string> { return cache.dump(2); },
      .deserialize = [](std::string_view bytes) -> Result<nlohmann::json> {
        auto parsed = parse_json_within_depth(bytes);
        if (parsed.ok()) return parsed;
        const bool too_deep = parsed.error() == json_too_deep;
        return Failure{"the store file " + (too_deep ? std::string(json_too_deep) : std::string("is not JSON"))};
      },
  };
}

}  // namespace velumark
