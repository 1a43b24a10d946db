#pragma once

#include <string_view>
#include <variant>

#include "core/result.hpp"

namespace velumark {

/// Refuses a path the system could never look up: one of PATH_MAX bytes or more, its terminating
/// NUL counted. Fails with the bare reason, which tells the length and the limit.
Result<std::monostate> check_path_length(std::string_view path);

}  // namespace velumark
