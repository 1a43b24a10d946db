#pragma once

#include <sys/types.h>

#include <filesystem>

#include "host/common/unique_fd.hpp"

namespace velumark {

/// A new, randomly named file in a folder, removed again unless it replaced its target.
class TempFile {
 public:
  /// Creates the file with `mode` (before the file-creation mask); see `open_error()`.
  TempFile(const std::filesystem::path& folder, mode_t mode);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  /// 0, or why the file could not be created.
  [[nodiscard]] int open_error() const { return open_error_; }
  [[nodiscard]] int fd() const { return fd_.get(); }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  /// Closes the file now; 0 or the error number.
  int close() { return fd_.close(); }
  /// Renames the closed file over `target`; 0 or the error number.
  int rename_over(const std::filesystem::path& target);

 private:
  std::filesystem::path path_;
  UniqueFd fd_{-1};
  int open_error_ = 0;
  bool renamed_ = false;
};

}  // namespace velumark
