#pragma once

#include <filesystem>
#include <string_view>
#include <variant>

#include "shell/result.hpp"

namespace velumark {

/// Replaces the file's contents whole: the bytes go to a temporary file beside the target (a
/// symbolic link is followed), are flushed, take the old file's mode, and are renamed over it, so a
/// crash or a full disk leaves the old contents intact. The parent folder must exist.
Result<std::monostate> atomic_file_replace(const std::filesystem::path& target, std::string_view bytes);

}  // namespace velumark
