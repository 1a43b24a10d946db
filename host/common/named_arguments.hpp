#pragma once

#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace velumark {

/// The JSON object of named arguments a request body holds, or why it holds none, worded for the
/// argument error of the operation's first argument: `kNotNamedArguments` for a body that is no
/// JSON object, or that the body nests arrays and objects deeper than the host reads.
Result<nlohmann::json> read_named_arguments(std::span<const std::uint8_t> body);

}  // namespace velumark
