#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace velumark {

/// Turns a store's cache (a JSON object) into the bytes of its file.
using StoreSerializer = std::function<Result<std::string>(const nlohmann::json& cache)>;
/// Turns the bytes of a store file back into a JSON value; the caller checks that it is an object.
using StoreDeserializer = std::function<Result<nlohmann::json>(std::string_view bytes)>;

struct StoreCodec {
  StoreSerializer serialize;
  StoreDeserializer deserialize;
};

/// The named serializers and deserializers that load options may choose instead of JSON.
struct StoreCodecs {
  std::map<std::string, StoreSerializer, std::less<>> serializers;
  std::map<std::string, StoreDeserializer, std::less<>> deserializers;
};

/// The store file format: the cache as JSON indented by two spaces per level, "{}" and "[]" for
/// empty containers, no line break after the closing brace.
StoreCodec json_store_codec();

}  // namespace velumark
