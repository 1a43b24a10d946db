#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace velumark {

/// The application data folder as the stores compare paths with it: normalized, no trailing separator.
std::filesystem::path normalized_folder(const std::filesystem::path& folder);

/// The file of the store the page asks for: `requested` resolved against `data_dir` (a normalized
/// absolute folder), an absolute path taken as it is. Either must name a file inside `data_dir`,
/// so the page cannot make the host write JSON over a file elsewhere. The path is normalized, so
/// every spelling of one file ("./a/../config.json") names one store; one with a NUL is refused.
Result<std::filesystem::path> resolve_store_path(const std::filesystem::path& data_dir, std::string_view requested);

}  // namespace velumark
