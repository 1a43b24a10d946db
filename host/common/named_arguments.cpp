/*
 * Parses a request body and sorts what can go wrong into two messages.
 */
#include "host/common/named_arguments.hpp"

#include <string>

#include "core/json_depth.hpp"
#include "host/common/invalid_args.hpp"

namespace velumark {

Result<nlohmann::json> read_named_arguments(std::span<const std::uint8_t> body) {
  auto parsed = parse_json_within_depth(body);
  // Tested first, because the next check would also catch this failure and report it as not an
  // object.
  if (!parsed.ok() && parsed.error() == json_too_deep) return Failure{"the request body " + std::string(json_too_deep)};
  if (!parsed.ok() || !parsed.value().is_object()) return Failure{std::string(kNotNamedArguments)};
  return parsed;
}

}  // namespace velumark
