#pragma once

#include <string_view>

#include "core/result.hpp"

namespace velumark {

/// The answer to a malformed argument: which argument, of which operation ("fs.stat"), and why.
Failure invalid_args(std::string_view argument, std::string_view operation, std::string_view reason);

/// The reason when the body is no JSON object at all, given for the operation's first argument.
inline constexpr std::string_view kNotNamedArguments = "the request body is not a JSON object of named arguments";

}  // namespace velumark
