#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/result.hpp"
#include "host/fs/entry_check.hpp"

namespace velumark {

/// The regular files named "*.md" directly inside `folder`, in the order the system yields them, as the bytes of a
/// `NoteListing`. Links, folders and names that are not valid UTF-8 (the page could neither show such a name nor
/// name the file back) are left out. A note's time and version are told only where `told` allows, as `stat` would.
/// What a crashed save left there (see `remove_stale_temporaries`) goes as the folder is read.
/// Fails with "failed to read directory at path: " + path + " with error: " + the system error.
Result<std::vector<std::uint8_t>> list_notes(const std::filesystem::path& folder, const EntryCheck& told);

}  // namespace velumark
