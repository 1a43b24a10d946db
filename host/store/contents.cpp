/*
 * Turns the bytes of a store file into members fit for a cache, passing read and parse failures
 * on.
 */
#include "host/store/contents.hpp"

#include "host/store/file_io.hpp"

namespace velumark {

Result<nlohmann::json> read_store_members(const std::filesystem::path& path, const StoreDeserializer& deserialize) {
  const auto bytes = read_store_file(path);
  if (!bytes.ok()) return Failure{bytes.error()};
  return parse_store_members(bytes.value(), deserialize);
}

Result<nlohmann::json> parse_store_members(std::string_view bytes, const StoreDeserializer& deserialize) {
  auto parsed = deserialize(bytes);
  if (!parsed.ok()) return parsed;
  if (!parsed.value().is_object()) return Failure{"the store file does not hold a JSON object"};
  return parsed;
}

nlohmann::json merge_over_defaults(nlohmann::json defaults, const nlohmann::json& members, bool override_defaults) {
  if (override_defaults) return members;
  // The update is shallow: defaults {"d": {"x": 1}, "e": 2} with members {"d": {"y": 5}} give
  // {"d": {"y": 5}, "e": 2}.
  defaults.update(members);
  return defaults;
}

}  // namespace velumark
