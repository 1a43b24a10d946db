#include "host/store/codec.hpp"

namespace velumark {

StoreCodec json_store_codec() {
  return StoreCodec{
      .serialize = [](const nlohmann::json& cache) -> Result<std::string> { return cache.dump(2); },
      .deserialize = [](std::string_view bytes) -> Result<nlohmann::json> {
        auto parsed = nlohmann::json::parse(bytes, nullptr, false);
        if (parsed.is_discarded()) return Failure{"the store file is not JSON"};
        return parsed;
      },
  };
}

}  // namespace velumark
