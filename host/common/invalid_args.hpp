#pragma once

#include <string_view>

#include "core/result.hpp"

namespace velumark {

/// The answer to a malformed argument: which argument, of which operation ("fs.stat"), and why.
Failure invalid_args(std::string_view argument, std::string_view operation, std::string_view reason);

}  // namespace velumark
