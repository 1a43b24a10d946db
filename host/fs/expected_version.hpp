#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace velumark {

/// What a write or removal expects to find at its path, so that it never replaces a version of the
/// file the page has not seen: the version the page last read, or no file at all.
struct ExpectedVersion {
  std::optional<std::string> version;  // none: no file may be there
};

/// The page's "expectVersion": "absent", or a version as `file_version` words it.
ExpectedVersion expected_version(std::string text);

/// Whether the path, links followed, still holds what was expected. Where no file is, a version
/// is still met: creating the file loses nothing.
bool holds_expected(const std::filesystem::path& path, const ExpectedVersion& expected);

/// "the file changed on disk since it was read: " + path; the page knows the refusal by the prefix.
Failure changed_on_disk(const std::filesystem::path& path);

}  // namespace velumark
