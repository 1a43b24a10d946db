#pragma once

#include <filesystem>
#include <string_view>
#include <variant>

#include "core/result.hpp"

namespace velumark {

/// Whether `name` names one entry directly inside a folder: not empty, no "/", no NUL, and not
/// ".", ".." or any other name beginning with "." (hidden folders are left to the user).
bool plain_folder_name(std::string_view name);

/// Makes the folder `folder`/`name` unless a folder is there already, links not followed: a file
/// or a link of that name fails the request rather than be taken for the folder.
Result<std::monostate> make_sub_folder(const std::filesystem::path& folder, std::string_view name);

}  // namespace velumark
