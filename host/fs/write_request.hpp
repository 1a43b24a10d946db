#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/host_request.hpp"
#include "core/result.hpp"
#include "host/fs/user_dirs.hpp"
#include "host/fs/write_options.hpp"

namespace velumark {

/// Where and how `write_text_file` writes: read from its "path" and "options" request headers.
struct WriteTarget {
  std::filesystem::path path;  // resolved against `options.base` when given
  WriteOptions options;
};

Result<WriteTarget> read_write_target(const HostRequest& request, const UserDirs& dirs);

/// Whether the request says its body is JSON rather than raw bytes.
bool has_json_body(const HostRequest& request);

/// The bytes of a JSON array body: its integer elements from 0 to 255, anything else skipped.
/// Nothing when the body is not a JSON array.
std::optional<std::vector<std::uint8_t>> json_byte_array(std::span<const std::uint8_t> body);

}  // namespace velumark
