/*
 * Keeps at most one open store per resolved path and hands out resource ids for them. Two tables
 * work together: the registry maps a path to its rid, and `stores_` maps the rid to the store.
 * Loading, closing and saving all hold the registry's lock for their whole run, so the tables
 * change together and two loads of one path cannot both open it. A load resolves the path, reuses
 * or replaces an open store, picks the codec, reads the file and registers the result.
 */
#include "host/store/open_stores.hpp"

#include <iostream>

#include "host/store/contents.hpp"
#include "host/store/file_io.hpp"
#include "host/store/path.hpp"

namespace velumark {

OpenStores::OpenStores(const std::string& data_dir, EventSink& events, StoreCodecs codecs)
    : data_dir_(normalized_folder(data_dir)), events_(events), codecs_(std::move(codecs)) {}

Result<ResourceId> OpenStores::load(std::string_view requested, const StoreLoadOptions& options) {
  const auto path = resolve_store_path(data_dir_, requested);
  if (!path.ok()) return Failure{path.error()};
  return registry_.with_lock([&](StoreRegistry::Paths& paths) -> Result<ResourceId> {
    const auto open_now = paths.find(path.value());
    if (open_now != paths.end() && !options.create_new) return open_now->second;
    // Settled before the old store is touched, so an unknown function name leaves that store open
    // and registered.
    auto codec = codec_for(options);
    if (!codec.ok()) return Failure{codec.error()};
    if (open_now != paths.end()) {
      // Others may still hold the store through a shared pointer, so removing its rid would not
      // end it; it is told to discard first.
      if (const auto replaced = stores_.get(open_now->second)) replaced->discard();
      stores_.remove(open_now->second);
    }
    const ResourceId rid = open(path.value(), options, std::move(codec.value()));
    paths[path.value()] = rid;
    return rid;
  });
}

Result<std::optional<ResourceId>> OpenStores::find_path(std::string_view requested) {
  const auto path = resolve_store_path(data_dir_, requested);
  if (!path.ok()) return Failure{path.error()};
  return registry_.with_lock([&](const StoreRegistry::Paths& paths) -> std::optional<ResourceId> {
    const auto found = paths.find(path.value());
    return found == paths.end() ? std::nullopt : std::optional(found->second);
  });
}

// Takes no registry lock. The shared pointer keeps the store alive for its caller even if the rid
// is closed meanwhile.
Result<std::shared_ptr<Store>> OpenStores::find(ResourceId rid) const {
  auto store = stores_.get(rid);
  if (!store) return resource_not_found(rid);
  return store;
}

Result<std::monostate> OpenStores::close(ResourceId rid) {
  return registry_.with_lock([&](StoreRegistry::Paths& paths) -> Result<std::monostate> {
    const auto store = stores_.get(rid);
    if (!store) return resource_not_found(rid);
    const auto closed = store->close();
    // A failed close leaves both entries in place, so the rid and the path still lead to the
    // store.
    if (!closed.ok()) return closed;
    stores_.remove(rid);
    // The key to erase comes from the store, which was set up with the same resolved path that
    // `load` registered.
    paths.erase(store->path());
    return std::monostate{};
  });
}

// One store's failure is printed and the loop goes on, so it cannot keep the others from being
// saved.
void OpenStores::save_all() {
  registry_.with_lock([&](const StoreRegistry::Paths& paths) {
    for (const auto& [path, rid] : paths) {
      const auto store = stores_.get(rid);
      if (!store) continue;
      const auto saved = store->save();
      if (!saved.ok()) std::cerr << "failed to save store " << path.string() << " with error " << saved.error() << '\n';
    }
  });
}

Result<StoreCodec> OpenStores::codec_for(const StoreLoadOptions& options) const {
  // Starts from JSON and replaces each half on its own: naming just a serializer leaves JSON for
  // reading.
  auto codec = json_store_codec();
  if (options.serializer) {
    const auto found = codecs_.serializers.find(*options.serializer);
    if (found == codecs_.serializers.end())
      return Failure{"Serialize Function \"" + *options.serializer + "\" not found"};
    codec.serialize = found->second;
  }
  if (options.deserializer) {
    const auto found = codecs_.deserializers.find(*options.deserializer);
    if (found == codecs_.deserializers.end()) {
      return Failure{"Deserialize Function \"" + *options.deserializer + "\" not found"};
    }
    codec.deserialize = found->second;
  }
  return codec;
}

ResourceId OpenStores::open(const std::filesystem::path& path, const StoreLoadOptions& options, StoreCodec codec) {
  auto cache = options.defaults;
  // With `create_new` the file is not even opened, so its members cannot mix with the defaults.
  if (!options.create_new) {
    // A missing, unreadable or corrupt file is no error: the store starts from its defaults and
    // its next save replaces the file; what a corrupt one held is kept aside first.
    const auto bytes = read_store_file(path);
    if (bytes.ok()) {
      const auto members = parse_store_members(bytes.value(), codec.deserialize);
      if (members.ok()) {
        cache = merge_over_defaults(options.defaults, members.value(), options.override_defaults);
      } else if (const auto kept = keep_unreadable_store_file(path, bytes.value()); !kept.ok()) {
        // A copy that cannot be made does not stop the load; the store still opens from its
        // defaults.
        std::cerr << "failed to keep unreadable store " << path.string() << " with error " << kept.error() << '\n';
      }
    }
  }
  StoreSetup setup{.path = path,
                   .rid = 0,
                   .defaults = options.defaults,
                   .override_defaults = options.override_defaults,
                   .auto_save = options.auto_save,
                   .codec = std::move(codec)};
  // The rid is known only inside `add`, so the 0 in the setup is filled in here, before the store
  // is built. The callback moves the setup and the cache out and must therefore run no more than
  // once.
  return stores_.add([&](ResourceId rid) {
    setup.rid = rid;
    return std::make_shared<Store>(std::move(setup), std::move(cache), events_);
  });
}

}  // namespace velumark
