#pragma once

#include <filesystem>
#include <string_view>
#include <variant>

#include "core/result.hpp"
#include "host/window_state/saved_state.hpp"

namespace velumark {

inline constexpr std::string_view window_state_file_name = ".window-state.json";

/// The saved windows; empty when the file is missing, unreadable, malformed or no regular file
/// (never waited on), which is no error: the windows then start from their configured geometry.
[[nodiscard]] WindowStateCache read_window_state_file(const std::filesystem::path& file);

/// Writes the file into the folder, creating the folder and its missing ancestors first.
Result<std::monostate> write_window_state_file(const std::filesystem::path& folder, const WindowStateCache& cache);

}  // namespace velumark
