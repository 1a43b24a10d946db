/*
 * Runs the store service in-process on real files, so tests can check it from outside. A call's
 * arguments become JSON text, go through the service's operation table and come back as parsed
 * JSON. Meanwhile, emitted events gather in a sink and writes through one codec are counted. The
 * sink and the counter may be used from several threads, so a test can poll them with the bounded
 * wait.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/common/event_sink.hpp"
#include "host/common/scratch_folder_test_support.hpp"
#include "host/store/open_stores.hpp"
#include "host/store/store_service.hpp"

namespace velumark::testing {

/// Waits for `done` with a bound generous enough for a loaded machine; false if it never came.
template <typename Done>
bool eventually(Done done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tried before the clock, so one that already holds returns without sleeping.
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class RecordingSink : public EventSink {
 public:
  void emit(const std::string& event, const nlohmann::ordered_json& payload) override {
    const std::lock_guard lock(mutex_);
    // One line per event: "changed" with a payload whose key is "a" becomes changed {"key":"a"}.
    // The ordered JSON type keeps the members in insertion order, so tests can compare whole
    // strings.
    events_.push_back(event + " " + payload.dump());
  }
  [[nodiscard]] std::vector<std::string> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

/// The store service over a temporary data folder, called as the page calls it. Its "counting"
/// serializer writes JSON and counts the writes; its "envelope" deserializer reads the members of
/// the file's "settings" object.
class StoreHarness {
 public:
  StoreHarness() : stores_(data_dir().string(), sink_, counting_codecs()), service_(store_service(stores_)) {}

  [[nodiscard]] std::filesystem::path data_dir() const { return temp_.path() / "app.velumark"; }
  [[nodiscard]] std::string file(const std::string& name) const { return read_text(data_dir() / name); }
  [[nodiscard]] bool has_file(const std::string& name) const { return std::filesystem::exists(data_dir() / name); }
  [[nodiscard]] int counted_writes() const { return writes_; }
  [[nodiscard]] std::vector<std::string> events() const { return sink_.events(); }
  void exit() const { service_.on_exit(); }

  Result<nlohmann::json> call(const std::string& operation, const nlohmann::json& arguments) const {
    return call_raw(operation, arguments.dump());
  }

  // Takes the body as raw text, so a test can also send malformed JSON. The request carries the
  // prefixed name, "store.load", while the table is looked up with plain "load".
  Result<nlohmann::json> call_raw(const std::string& operation, const std::string& body) const {
    const HostRequest request{.operation = "store." + operation,
                              .headers = {},
                              .body = std::vector<std::uint8_t>(body.begin(), body.end()),
                              .source = {.window_label = "main", .shell_page = true}};
    const auto reply = service_.operations.at(operation)(request, FileScope{});
    if (!reply.ok()) return Failure{reply.error()};
    return nlohmann::json::parse(reply.value().body);
  }

  /// Calls an operation that must succeed and returns its answer.
  nlohmann::json ok(const std::string& operation, const nlohmann::json& arguments) const {
    const auto answer = call(operation, arguments);
    // The message is evaluated only when the expectation fails, so the error is not asked of a
    // successful answer.
    EXPECT_TRUE(answer.ok()) << operation << " " << arguments.dump() << ": " << answer.error();
    return answer.ok() ? answer.value() : nlohmann::json();
  }

  std::uint32_t load(const std::string& path, const nlohmann::json& options = nullptr) const {
    return ok("load", {{"path", path}, {"options", options}}).get<std::uint32_t>();
  }

 private:
  StoreCodecs counting_codecs() {
    StoreCodecs codecs;
    codecs.serializers.emplace("counting", [this](const nlohmann::json& cache) -> Result<std::string> {
      // Counted before serializing, so a failed attempt counts too.
      ++writes_;
      return json_store_codec().serialize(cache);
    });
    codecs.deserializers.emplace("envelope", [](std::string_view bytes) -> Result<nlohmann::json> {
      return nlohmann::json::parse(bytes).at("settings");
    });
    return codecs;
  }

  // Declaration order matters: the stores use the folder path, the sink and the counter, and the
  // service uses the stores. Destruction runs in reverse, so the service goes first.
  ScratchFolder temp_;
  RecordingSink sink_;
  std::atomic<int> writes_{0};
  OpenStores stores_;
  HostService service_;
};

}  // namespace velumark::testing
