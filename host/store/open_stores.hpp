#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/result.hpp"
#include "host/common/event_sink.hpp"
#include "host/store/codec.hpp"
#include "host/store/load_options.hpp"
#include "host/store/registry.hpp"
#include "host/store/resource_table.hpp"
#include "host/store/store.hpp"

namespace velumark {

/// The settings stores the page opens, one per file; the shell owns it for the whole run, beyond
/// the last request and the exit save.
///
/// Lock order: the registry's lock, then one store's lock, then the leaves (the resource table's
/// lock, a debouncer's lock, the event sink). A change holds only its store's lock: the store
/// carries its own resource id for the notification instead of asking the registry, so no thread
/// ever waits for the registry while holding a store, and the exit save (registry, then each
/// store) cannot deadlock with a change. A debounced save takes only the store's lock.
class OpenStores {
 public:
  /// `data_dir`: the application data folder, absolute; relative store paths resolve against it.
  /// `codecs`: the serializers and deserializers that load options may name.
  OpenStores(const std::string& data_dir, EventSink& events, StoreCodecs codecs = {});

  /// The open store of the path, or a new one read from its file (see StoreLoadOptions).
  Result<ResourceId> load(std::string_view path, const StoreLoadOptions& options);
  /// The resource id of the store open for the path, if any.
  Result<std::optional<ResourceId>> find_path(std::string_view path);
  Result<std::shared_ptr<Store>> find(ResourceId rid) const;
  /// Writes what is not yet saved and forgets the store; a failed write keeps it open.
  Result<std::monostate> close(ResourceId rid);
  /// Writes every open store whole; a failure is logged on stderr and otherwise ignored.
  void save_all();

 private:
  Result<StoreCodec> codec_for(const StoreLoadOptions& options) const;
  ResourceId open(const std::filesystem::path& path, const StoreLoadOptions& options, StoreCodec codec);

  const std::filesystem::path data_dir_;
  EventSink& events_;
  const StoreCodecs codecs_;
  StoreRegistry registry_;
  ResourceTable<Store> stores_;
};

}  // namespace velumark
