#pragma once

#include <filesystem>
#include <variant>

#include "core/result.hpp"

namespace velumark {

/// Removes the path itself (a link, not what it points to). A directory goes only when it is
/// empty, or with everything in it when `recursive`.
Result<std::monostate> remove_path(const std::filesystem::path& path, bool recursive);

}  // namespace velumark
