#pragma once

#include <filesystem>
#include <string>

namespace velumark {

/// Holds one file for one thread of this process at a time, so that the writes and removals of a
/// file wait for each other and a version checked before a replacement is still the one replaced.
/// Other programs do not take it; a late check is all that guards against them.
class PathLock {
 public:
  /// Waits until no other thread holds the same file.
  explicit PathLock(const std::filesystem::path& path);
  ~PathLock();
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

 private:
  std::string key_;
};

/// What names the file to the lock: where the links at the path end, its folders resolved too, so
/// that every way of naming one file shares one lock.
std::string path_lock_key(const std::filesystem::path& path);

}  // namespace velumark
