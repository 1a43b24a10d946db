#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "host/fs/user_dirs.hpp"

namespace velumark {

/// One per-user folder that a path may be resolved against: its numeric code on the request
/// channel and its name, which in upper case is also its variable in scope patterns ("$HOME").
struct BaseDirectory {
  int code;
  std::string_view name;
  std::string UserDirs::*folder;
};

/// The base directory with this code, if the code is one.
std::optional<BaseDirectory> base_directory_by_code(long long code);

/// Every base directory, in code order.
std::span<const BaseDirectory> base_directories();

/// `path` resolved against the folder `base` names (an absolute path stays as it is); fails when the
/// system has no such folder or the joined path is too long for it.
Result<std::filesystem::path> resolve_against(const BaseDirectory& base, const UserDirs& dirs, const std::string& path);

}  // namespace velumark
