#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velumark {

/// Reads the text of a path argument: a plain path, or a "file:" URL on this machine. A plain path
/// with a ".." component is refused before anything touches it, and so is a path too long for
/// the system (see `check_path_length`). Fails with the bare reason.
Result<std::string> read_path_argument(std::string_view text);

}  // namespace velumark
