#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace velumark {

/// How old a replacement's temporary file must be before it counts as left by a crash: a save
/// under way writes its own for well under this.
inline constexpr std::chrono::seconds stale_temporary_age{60};

/// Removes the temporary files a crashed replacement left in `folder`: regular files of exactly
/// the replacement's own naming (".velumark-" sixteen hex digits ".tmp"), older than
/// `stale_temporary_age`. Nothing else is touched, and a file that cannot be removed is left.
void remove_stale_temporaries(const std::filesystem::path& folder);

/// The same for one entry `name` of the open folder `folder`, for a caller that reads the folder anyway.
void remove_if_stale_temporary(int folder, const char* name);

/// Whether `name` is one the replacement gives its temporary files.
[[nodiscard]] bool is_temporary_name(std::string_view name);

}  // namespace velumark
