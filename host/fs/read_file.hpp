#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/result.hpp"

namespace velumark {

/// The file's bytes, unchanged.
Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

}  // namespace velumark
