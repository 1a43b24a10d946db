#pragma once

#include <string_view>

#include "core/result.hpp"

namespace velumark {

/// `what` + path + " with error: " + the system's description of `error_number`.
Failure io_failure(std::string_view what, std::string_view path, int error_number);

}  // namespace velumark
