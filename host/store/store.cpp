/*
 * Keeps the entries of one settings file in memory, announces changes to them and writes them
 * back. A public operation takes the store's lock, changes the cache, emits the events and then
 * leaves saving to after_change, which writes at once, starts the debouncer or does nothing. The
 * debouncer later comes back through write_if_unsaved on its own thread. `unsaved_` links these
 * paths: a change sets it and only a successful write clears it.
 */
#include "host/store/store.hpp"

#include "core/json_depth.hpp"
#include "host/store/contents.hpp"
#include "host/store/file_io.hpp"

namespace velumark {

// Without auto-save the debouncer gets a delay of 0, which is harmless because after_change then
// returns before triggering it.
Store::Store(StoreSetup setup, nlohmann::json cache, EventSink& events)
    : setup_(std::move(setup)),
      events_(events),
      cache_(std::move(cache)),
      debouncer_(setup_.auto_save.value_or(std::chrono::milliseconds(0)), [this] { write_if_unsaved(); }) {}

// The mutex is not recursive, so `work` must use the private helpers and never call another public
// operation of the same store.
template <typename Work>
auto Store::locked(Work&& work) const -> decltype(work()) {
  const std::lock_guard lock(mutex_);
  if (closed_) return resource_not_found(setup_.rid);
  return work();
}

Result<nlohmann::json> Store::read(const Query& query) const {
  return locked([&]() -> Result<nlohmann::json> { return query(cache_); });
}

Result<std::monostate> Store::set(const std::string& key, nlohmann::json value) {
  // The file nests the value one level deeper, in the cache's object: it must still be readable.
  if (json_depth(value) >= max_json_depth) {
    return Failure{"the value nests arrays and objects too deep for the store file to be read again (" +
                   std::to_string(max_json_depth) + " levels or more)"};
  }
  return locked([&]() -> Result<std::monostate> {
    cache_[key] = std::move(value);
    // The value has been moved from, so the event reads it back from the cache. Setting an equal
    // value is still announced and saved, unlike in replace_cache.
    announce(key, cache_[key], true);
    after_change();
    return std::monostate{};
  });
}

Result<bool> Store::remove(const std::string& key) {
  return locked([&]() -> Result<bool> {
    if (cache_.erase(key) == 0) return false;
    announce(key, nullptr, false);
    after_change();
    return true;
  });
}

Result<std::monostate> Store::clear() {
  return locked([&]() -> Result<std::monostate> {
    if (replace_cache(nlohmann::json::object())) after_change();
    return std::monostate{};
  });
}

Result<std::monostate> Store::reset() {
  return locked([&]() -> Result<std::monostate> {
    if (replace_cache(setup_.defaults)) after_change();
    return std::monostate{};
  });
}

// The cache then matches what the file (with the defaults) says, so no save is due for it.
Result<std::monostate> Store::reload() {
  return locked([&]() -> Result<std::monostate> {
    const auto members = read_store_members(setup_.path, setup_.codec.deserialize);
    if (!members.ok()) return Failure{members.error()};
    replace_cache(merge_over_defaults(setup_.defaults, members.value(), setup_.override_defaults));
    return std::monostate{};
  });
}

Result<std::monostate> Store::save() {
  return locked([&]() -> Result<std::monostate> {
    // Cancelling first avoids a second, needless write later. If this write fails, `unsaved_` is
    // left as it was.
    debouncer_.cancel();
    return write();
  });
}

Result<std::monostate> Store::close() {
  return locked([&]() -> Result<std::monostate> {
    debouncer_.cancel();
    if (unsaved_) {
      const auto written = write();
      if (!written.ok()) return written;
    }
    closed_ = true;
    return std::monostate{};
  });
}

// Takes the lock directly, so it also works on a store already closed. A debounced write waiting
// for the lock then finds `closed_` set and leaves the file to the new store.
void Store::discard() {
  const std::lock_guard lock(mutex_);
  debouncer_.cancel();
  closed_ = true;
}

// Callers hold the lock, so events go out in the order of the changes. The ordered JSON type keeps
// the payload's members in the order assigned here.
void Store::announce(const std::string& key, const nlohmann::json& value, bool exists) const {
  nlohmann::ordered_json payload;
  payload["path"] = setup_.path.string();
  payload["resourceId"] = setup_.rid;
  payload["key"] = key;
  payload["value"] = nlohmann::ordered_json(value);
  payload["exists"] = exists;
  events_.emit("store://change", payload);
}

bool Store::replace_cache(nlohmann::json next) {
  bool changed = false;
  for (const auto& [key, value] : cache_.items()) {
    if (next.contains(key)) continue;
    announce(key, nullptr, false);
    changed = true;
  }
  for (const auto& [key, value] : next.items()) {
    const auto old = cache_.find(key);
    if (old != cache_.end() && *old == value) continue;
    announce(key, value, true);
    changed = true;
  }
  cache_ = std::move(next);
  return changed;
}

void Store::after_change() {
  unsaved_ = true;
  if (!setup_.auto_save) return;
  // Written at once; a failure stays with the store (unsaved) for the next change or the exit save.
  if (*setup_.auto_save == std::chrono::milliseconds(0)) {
    (void)write();
    return;
  }
  debouncer_.trigger();
}

// Takes the lock itself because no operation is running on this thread. The store may have been
// saved or closed while it waited, so both flags are checked again.
void Store::write_if_unsaved() {
  const std::lock_guard lock(mutex_);
  // A failed auto-save is dropped: the cache keeps the value and the next change tries again.
  if (!closed_ && unsaved_) (void)write();
}

Result<std::monostate> Store::write() {
  const auto bytes = setup_.codec.serialize(cache_);
  if (!bytes.ok()) return Failure{bytes.error()};
  auto written = write_store_file(setup_.path, bytes.value());
  if (written.ok()) unsaved_ = false;
  return written;
}

}  // namespace velumark
