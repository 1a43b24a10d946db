#pragma once

#include <filesystem>
#include <optional>
#include <variant>

#include "core/result.hpp"
#include "host/fs/expected_version.hpp"

namespace velumark {

/// Removes the path itself (a link, not what it points to); a directory only when it is empty.
/// Holds the path's `PathLock`; with `expected`, a path that no longer holds it (links followed)
/// is refused with `changed_on_disk` and kept.
Result<std::monostate> remove_path(const std::filesystem::path& path,
                                   const std::optional<ExpectedVersion>& expected = std::nullopt);

}  // namespace velumark
