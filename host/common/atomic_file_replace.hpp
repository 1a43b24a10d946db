#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace velumark {

/// The step of a replacement that failed; each caller words its own failures from it.
/// `open`: the file exists and the user may not write it. `precondition`: the caller's check
/// refused the replacement.
/// `special_file`: a FIFO, device or socket is where the file should be, and stays.
enum class ReplaceStep { follow_link, special_file, open, create, set_mode, write, flush, close, rename, precondition };

struct ReplaceFailure {
  ReplaceStep step;
  /// What the step acted on: the link that could not be followed, the temporary file, or, for
  /// `open`, `rename`, `precondition` and a write in place, the link-resolved target.
  std::filesystem::path file;
  int error_number;
};

/// A check of the link-resolved target made as late as it can be: right before the filled temporary
/// file is renamed over it, or right before a write in place. False refuses the replacement
/// (`precondition`) and leaves the target untouched.
using ReplacePrecondition = std::function<bool(const std::filesystem::path& target)>;

/// Replaces the file's contents whole, so that a crash or a full disk leaves the old contents
/// intact: the bytes go to a temporary file beside the target (the file a chain of symbolic links
/// ends at, so the links stay), are flushed, take the old file's owner, group and permission bits
/// exactly (a new file gets `new_file_mode`, narrowed by the file-creation mask), and the temporary
/// file is renamed over the target, then the folder is synced. On any failure the temporary file is
/// removed. The parent folder must exist. Nothing on success, else the failed step.
///
/// The file's own permissions bind as they would a plain write: a file the user may not write is
/// refused (`open`). A FIFO, device or socket at the target is refused (`special_file`) and kept. An existing file is
/// written in place, truncated and flushed, when a rename would change what it is: it has other hard links, the folder
/// takes no new entries, or the system does not let the new file keep the old owner and group.
///
/// With a `precondition`, the replacement lands only if it still holds at the last moment.
[[nodiscard]] std::optional<ReplaceFailure> atomic_file_replace(const std::filesystem::path& target,
                                                                std::string_view bytes, mode_t new_file_mode = 0666,
                                                                const ReplacePrecondition& precondition = {});

}  // namespace velumark
