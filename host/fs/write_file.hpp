#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <variant>

#include "core/result.hpp"
#include "host/fs/write_options.hpp"

namespace velumark {

/// Writes `bytes` to the file at `path`. With the default options the file is replaced whole:
/// a temporary file beside the (link-resolved) target is written, flushed, given the old file's
/// permission bits and renamed over it, so a crash or a full disk leaves the previous text intact.
/// `append`, `createNew` and `create: false` write the file in place.
Result<std::monostate> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                  const WriteOptions& options);

}  // namespace velumark
