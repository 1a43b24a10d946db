#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "host/common/debouncer.hpp"
#include "host/common/event_sink.hpp"
#include "host/store/codec.hpp"
#include "host/store/resource_table.hpp"

namespace velumark {

/// What a store is made of when it opens; fixed for its lifetime.
struct StoreSetup {
  std::filesystem::path path;
  ResourceId rid = 0;
  nlohmann::json defaults = nlohmann::json::object();
  bool override_defaults = false;
  std::optional<std::chrono::milliseconds> auto_save;  // none: no auto-save; zero: every change written at once
  StoreCodec codec;
};

/// One settings file's key-value cache. Every change is announced as "store://change" and followed
/// by the auto-save. Once closed, every operation fails as if its resource id named nothing.
class Store {
 public:
  Store(StoreSetup setup, nlohmann::json cache, EventSink& events);

  using Query = std::function<nlohmann::json(const nlohmann::json& cache)>;
  /// Answers `query` from the cache under the store's lock.
  Result<nlohmann::json> read(const Query& query) const;

  /// Refuses a value nested too deep for the store file to be read again, and keeps the cache.
  Result<std::monostate> set(const std::string& key, nlohmann::json value);
  /// Whether the key was there.
  Result<bool> remove(const std::string& key);
  Result<std::monostate> clear();
  /// Back to the defaults.
  Result<std::monostate> reset();
  /// Takes the file's contents again; a file that cannot be read leaves the cache as it was.
  Result<std::monostate> reload();
  /// Cancels a pending auto-save and writes the file now.
  Result<std::monostate> save();
  /// Writes a change not yet on disk, then closes; a failed write leaves the store open.
  Result<std::monostate> close();
  /// Closes without writing, for a store that a new one replaces.
  void discard();

  [[nodiscard]] const std::filesystem::path& path() const { return setup_.path; }

 private:
  /// Runs `work` under the store's lock, or fails when the store is closed.
  template <typename Work>
  auto locked(Work&& work) const -> decltype(work());
  void announce(const std::string& key, const nlohmann::json& value, bool exists) const;
  /// Announces every key whose value differs in `next`, then takes it; true when any did.
  bool replace_cache(nlohmann::json next);
  void after_change();
  void write_if_unsaved();
  Result<std::monostate> write();

  const StoreSetup setup_;
  EventSink& events_;
  mutable std::mutex mutex_;
  nlohmann::json cache_;
  bool unsaved_ = false;
  bool closed_ = false;
  Debouncer debouncer_;  // last: its thread is joined before the state it writes goes away
};

}  // namespace velumark
