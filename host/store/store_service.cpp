/*
 * Exposes the open stores to the page as named operations of one service. A request passes through
 * nested wrappers: `operation` parses the arguments and turns the outcome into a reply, `on_store`
 * finds the store by its id, and `on_key` reads the key. The innermost function then calls the
 * Store, whose own lock guards the cache. Load, get_store and close work on OpenStores instead,
 * since they deal with which stores are open. The operations keep a reference to that object, so
 * it must outlive the service.
 */
#include "host/store/store_service.hpp"

#include <exception>
#include <functional>
#include <map>
#include <type_traits>

#include "host/store/arguments.hpp"
#include "host/store/load_options.hpp"

namespace velumark {
namespace {

using Json = nlohmann::json;
using Answer = Result<Json>;

// An operation with nothing to report answers null; a bool or a resource id becomes the JSON value
// itself.
template <typename T>
Answer as_json(const Result<T>& outcome) {
  if (!outcome.ok()) return Failure{outcome.error()};
  if constexpr (std::is_same_v<T, std::monostate>) {
    return Json(nullptr);
  } else {
    return Json(outcome.value());
  }
}

// Reads the arguments, answers JSON, and keeps any exception from reaching the router.
Operation operation(std::function<Answer(const StoreArguments&)> work) {
  return [work = std::move(work)](const HostRequest& request, const FileScope&) -> Result<HostReply> {
    try {
      // Parsing does not fail here on a malformed body; the error appears when the work asks for
      // its first argument.
      const auto answer = work(StoreArguments::parse(request));
      if (!answer.ok()) return Failure{answer.error()};
      return HostReply::json(answer.value());
    } catch (const std::exception& error) {
      return Failure{error.what()};
    }
  };
}

// An operation on the open store that the `rid` argument names.
Operation on_store(OpenStores& stores, std::function<Answer(Store&, const StoreArguments&)> work) {
  return operation([&stores, work = std::move(work)](const StoreArguments& arguments) -> Answer {
    const auto rid = arguments.rid();
    if (!rid.ok()) return Failure{rid.error()};
    // The shared pointer keeps the store alive until the work is done, even if another thread
    // closes it meanwhile. The work then fails with the same "not found" error, because the store
    // checks its closed flag under its lock.
    const auto store = stores.find(rid.value());
    if (!store.ok()) return Failure{store.error()};
    return work(*store.value(), arguments);
  });
}

// An operation on one key of the store that `rid` names.
Operation on_key(OpenStores& stores, std::function<Answer(Store&, const std::string&, const StoreArguments&)> work) {
  // The key is read only after the store is found, so a request with both an unknown id and no key
  // is refused for the id.
  return on_store(stores, [work = std::move(work)](Store& store, const StoreArguments& arguments) -> Answer {
    const auto key = arguments.text("key");
    if (!key.ok()) return Failure{key.error()};
    return work(store, key.value(), arguments);
  });
}

// Serves the queries that need no argument besides `rid`; `answer` runs under the store's lock and
// must not call back into the store.
Operation query(OpenStores& stores, Store::Query answer) {
  return on_store(stores,
                  [answer = std::move(answer)](Store& store, const StoreArguments&) { return store.read(answer); });
}

// Starting from an explicit array makes an empty cache answer [] and not null.
Json cache_listing(const Json& cache, const std::function<Json(const std::string&, const Json&)>& item) {
  auto listing = Json::array();
  for (const auto& [key, value] : cache.items()) listing.push_back(item(key, value));
  return listing;
}

Answer load(OpenStores& stores, const StoreArguments& arguments) {
  const auto path = arguments.text("path");
  if (!path.ok()) return Failure{path.error()};
  // The operation's name goes along so that an error about the options can say which command was
  // called.
  const auto options = parse_store_load_options(arguments.value("options"), arguments.operation());
  if (!options.ok()) return Failure{options.error()};
  return as_json(stores.load(path.value(), options.value()));
}

Answer get_store(OpenStores& stores, const StoreArguments& arguments) {
  const auto path = arguments.text("path");
  if (!path.ok()) return Failure{path.error()};
  const auto rid = stores.find_path(path.value());
  if (!rid.ok()) return Failure{rid.error()};
  // A path with no open store is an ordinary answer, null; only a path that is refused is a
  // failure.
  return rid.value() ? Json(*rid.value()) : Json(nullptr);
}

// Goes through OpenStores and not on_store, because closing must also forget the path and the id.
// Calling Store::close alone would leave both pointing at a closed store.
Answer close(OpenStores& stores, const StoreArguments& arguments) {
  const auto rid = arguments.rid();
  if (!rid.ok()) return Failure{rid.error()};
  return as_json(stores.close(rid.value()));
}

std::map<std::string, Operation, std::less<>> query_operations(OpenStores& stores) {
  return {
      {"get", on_key(stores,
                     [](Store& store, const std::string& key, const StoreArguments&) {
                       // Capturing the key by reference is fine because read runs the function
                       // before it returns. Looking up value and presence in one query means that
                       // no change can fall between the two.
                       return store.read([&](const Json& cache) {
                         const auto found = cache.find(key);
                         return found == cache.end() ? Json::array({nullptr, false}) : Json::array({*found, true});
                       });
                     })},
      {"has", on_key(stores,
                     [](Store& store, const std::string& key, const StoreArguments&) {
                       return store.read([&](const Json& cache) { return Json(cache.contains(key)); });
                     })},
      {"keys", query(stores,
                     [](const Json& cache) {
                       return cache_listing(cache, [](const std::string& key, const Json&) { return Json(key); });
                     })},
      {"values", query(stores,
                       [](const Json& cache) {
                         return cache_listing(cache, [](const std::string&, const Json& value) { return value; });
                       })},
      {"entries", query(stores,
                        [](const Json& cache) {
                          // Json::array is needed to make each entry a [key, value] pair whatever
                          // the value is.
                          return cache_listing(cache, [](const std::string& key, const Json& value) {
                            return Json::array({key, value});
                          });
                        })},
      {"length", query(stores, [](const Json& cache) { return Json(cache.size()); })},
  };
}

std::map<std::string, Operation, std::less<>> change_operations(OpenStores& stores) {
  return {
      {"set", on_key(stores,
                     [](Store& store, const std::string& key, const StoreArguments& arguments) {
                       // A request without a value stores null, which is how a value left
                       // undefined by the page arrives.
                       return as_json(store.set(key, arguments.value("value")));
                     })},
      {"delete", on_key(stores, [](Store& store, const std::string& key,
                                   const StoreArguments&) { return as_json(store.remove(key)); })},
      {"clear", on_store(stores, [](Store& store, const StoreArguments&) { return as_json(store.clear()); })},
      {"reset", on_store(stores, [](Store& store, const StoreArguments&) { return as_json(store.reset()); })},
      {"reload", on_store(stores, [](Store& store, const StoreArguments&) { return as_json(store.reload()); })},
      {"save", on_store(stores, [](Store& store, const StoreArguments&) { return as_json(store.save()); })},
  };
}

}  // namespace

HostService store_service(OpenStores& stores) {
  auto operations = query_operations(stores);
  // Neither merge nor emplace replaces an existing name, so a duplicate would silently keep the
  // first operation. Names must stay distinct across both tables and the three added below.
  operations.merge(change_operations(stores));
  operations.emplace("load", operation([&stores](const StoreArguments& arguments) { return load(stores, arguments); }));
  operations.emplace("get_store",
                     operation([&stores](const StoreArguments& arguments) { return get_store(stores, arguments); }));
  operations.emplace("close",
                     operation([&stores](const StoreArguments& arguments) { return close(stores, arguments); }));
  // The exit hook writes the stores still open, which is what saves changes made with auto-save
  // off or still waiting for their delay.
  return HostService{
      .name = "store",
      .operations = std::move(operations),
      .initialize = {},
      .on_exit = [&stores] { stores.save_all(); },
  };
}

}  // namespace velumark
