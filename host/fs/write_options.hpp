#pragma once

#include <optional>
#include <string>

#include "core/result.hpp"
#include "host/fs/base_directory.hpp"
#include "host/fs/expected_version.hpp"

namespace velumark {

/// How `write_text_file` opens its file.
struct WriteOptions {
  std::optional<BaseDirectory> base;
  bool append = false;
  bool create = true;
  bool create_new = false;  // fail when the file exists
  unsigned mode = 0666;     // permission bits of a new file, before the file-creation mask
  // What the write may replace, checked right before it lands; none: whatever is there.
  std::optional<ExpectedVersion> expected;
};

/// Reads the JSON text of the "options" request header; no header means the defaults. A header
/// that is there but unreadable is refused with the reason rather than ignored, since falling back
/// to the defaults would turn a `createNew` write into an overwrite.
Result<WriteOptions> read_write_options(const std::optional<std::string>& header);

}  // namespace velumark
