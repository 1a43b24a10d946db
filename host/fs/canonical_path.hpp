#pragma once

#include <filesystem>
#include <optional>

namespace velumark {

/// The form a path is matched in against the file scope: absolute, with every symbolic link and
/// "." or ".." resolved. A path that does not exist yet is its deepest existing ancestor in that
/// form followed by the rest, and a dangling link is followed to its target, so that creating a
/// file through a link can never land outside the scope. Nothing when a link cannot be read or
/// the form cannot be computed.
std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path);

}  // namespace velumark
