/*
 * Keeps one process-wide set of held file keys: a PathLock waits until its key is absent, inserts
 * it and erases it on destruction. A thread that locks a file it already holds waits for ever.
 */
#include "host/common/path_lock.hpp"

#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>

#include "host/common/link_end.hpp"

namespace velumark {
namespace {

struct HeldFiles {
  std::mutex mutex;
  std::condition_variable released;
  std::set<std::string, std::less<>> keys;
};

HeldFiles& held_files() {
  static HeldFiles files;
  return files;
}

}  // namespace

std::string path_lock_key(const std::filesystem::path& path) {
  const LinkEnd end = link_end(path);
  std::error_code error;
  // Accepts a missing file: the part of the path that exists is resolved.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(end.path, error);
  return error ? end.path.lexically_normal().native() : resolved.native();
}

PathLock::PathLock(const std::filesystem::path& path) : key_(path_lock_key(path)) {
  HeldFiles& files = held_files();
  std::unique_lock lock(files.mutex);
  files.released.wait(lock, [&] { return !files.keys.contains(key_); });
  files.keys.insert(key_);
}

PathLock::~PathLock() {
  HeldFiles& files = held_files();
  {
    const std::lock_guard lock(files.mutex);
    files.keys.erase(key_);
  }
  // Wakes all, since waiters may want different files.
  files.released.notify_all();
}

}  // namespace velumark
