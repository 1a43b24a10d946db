#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/result.hpp"

namespace velumark {

/// The handle the page holds for a host object instead of the object itself.
using ResourceId = std::uint32_t;

/// The failure of an operation whose resource id names nothing open.
inline Failure resource_not_found(ResourceId rid) { return {"resource id " + std::to_string(rid) + " not found"}; }

/// Host objects behind the ids handed to the page. Ids are never reused, so a stale id cannot
/// reach an object opened later.
template <typename T>
class ResourceTable {
 public:
  /// Registers the object `make(id)` builds under a new id; `make` must not use the table.
  template <typename Make>
  ResourceId add(Make&& make) {
    const std::lock_guard lock(mutex_);
    const ResourceId id = next_id_++;
    items_.emplace(id, std::forward<Make>(make)(id));
    return id;
  }

  [[nodiscard]] std::shared_ptr<T> get(ResourceId id) const {
    const std::lock_guard lock(mutex_);
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
  }

  void remove(ResourceId id) {
    const std::lock_guard lock(mutex_);
    items_.erase(id);
  }

 private:
  mutable std::mutex mutex_;
  ResourceId next_id_ = 1;
  std::map<ResourceId, std::shared_ptr<T>> items_;
};

}  // namespace velumark
