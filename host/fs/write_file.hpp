#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/result.hpp"
#include "host/fs/write_options.hpp"

namespace velumark {

/// Writes `bytes` to the file at `path`. With the default options the file is replaced whole:
/// a temporary file beside the (link-resolved) target is written, flushed, given the old file's
/// permission bits and renamed over it, so a crash or a full disk leaves the previous text intact.
/// `append`, `createNew` and `create: false` write the file in place.
///
/// The write holds the file's `PathLock` throughout. With `options.expected`, the file is checked
/// right before the rename (or before a write in place) and the write is refused with
/// `changed_on_disk` when it no longer holds the expected version, the file untouched.
/// Answers the version of the file just written.
Result<std::optional<std::string>> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                              const WriteOptions& options);

}  // namespace velumark
