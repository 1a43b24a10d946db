#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace velumark {

/// The deepest the arrays and objects of a JSON text or value the host takes may nest. The JSON
/// library copies, compares and writes a value by recursion, so a deeper one could overflow a
/// thread's stack; no settings file or request of the page comes near it.
inline constexpr std::size_t max_json_depth = 512;

/// Why a text is refused before it is parsed.
inline constexpr std::string_view json_too_deep = "nests arrays and objects deeper than 512 levels";

/// How deep arrays and objects nest in `value`: 0 for a scalar, 1 for a flat array or object.
/// Measured without recursion, so a value of any depth can be measured.
std::size_t json_depth(const nlohmann::json& value);

/// A JSON text's value, parsed without exceptions. Fails with "not JSON", or with `json_too_deep`
/// for a text whose brackets (outside strings) nest deeper than `max_json_depth`, which is refused
/// before anything is parsed.
Result<nlohmann::json> parse_json_within_depth(std::string_view text);
Result<nlohmann::json> parse_json_within_depth(std::span<const std::uint8_t> bytes);

}  // namespace velumark
