#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "core/result.hpp"

namespace velumark {

/// The whole content of the file at `path`, or why it cannot be read; a FIFO, device or socket is
/// refused unread, so it can never hold the thread.
Result<std::string> read_store_file(const std::filesystem::path& path);

/// Replaces the file at `path` whole (see `atomic_file_replace`), creating missing parent folders
/// first, so a failed write or a crash leaves the old file whole.
Result<std::monostate> write_store_file(const std::filesystem::path& path, std::string_view bytes);

/// Copies the bytes of a store file that could not be read to "<file name>.corrupt" beside it, so the
/// save that replaces the file does not take what the user wrote there; a blank file is not kept.
Result<std::monostate> keep_unreadable_store_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velumark
