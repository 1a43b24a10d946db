#pragma once

#include <filesystem>
#include <map>
#include <mutex>

#include "host/store/resource_table.hpp"

namespace velumark {

/// The resolved path of every open store and its resource id, guarded by one lock.
class StoreRegistry {
 public:
  using Paths = std::map<std::filesystem::path, ResourceId>;

  /// Runs `work` on the map with the lock held; the only way in.
  template <typename Work>
  auto with_lock(Work&& work) -> decltype(work(std::declval<Paths&>())) {
    const std::lock_guard lock(mutex_);
    return work(paths_);
  }

 private:
  std::mutex mutex_;
  Paths paths_;
};

}  // namespace velumark
