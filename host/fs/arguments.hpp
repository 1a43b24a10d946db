#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/host_request.hpp"
#include "core/result.hpp"
#include "host/fs/expected_version.hpp"
#include "host/fs/user_dirs.hpp"

namespace velumark {

/// The named arguments of a file operation with a JSON body: `path`, `options`, `expectVersion` and `maxBytes`.
struct FsArguments {
  std::filesystem::path path;               // resolved against `options.baseDir` when given
  bool recursive = false;                   // `options.recursive`, which `remove` refuses
  std::optional<ExpectedVersion> expected;  // `expectVersion`, read by `remove` only
  std::optional<std::uint64_t> max_bytes;   // `maxBytes`, read by `read_text_file` only
};

Result<FsArguments> read_fs_arguments(const HostRequest& request, const UserDirs& dirs);

}  // namespace velumark
