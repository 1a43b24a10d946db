#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "shell/result.hpp"

namespace velumark {

/// The whole content of the file at `path`, or why it cannot be read.
Result<std::string> read_store_file(const std::filesystem::path& path);

/// Replaces the file at `path` whole, creating missing parent folders: the bytes go to a temporary
/// file beside it (a symbolic link is followed), are flushed, keep the old file's mode and are
/// renamed over it, so a failed write or a crash leaves the old file whole.
Result<std::monostate> write_store_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velumark
