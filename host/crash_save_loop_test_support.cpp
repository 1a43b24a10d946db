// Saves one file over and over, alternating between two large contents, until it is killed:
// the child process of the crash-safety test. Each save goes through the real host code path:
//   crash_save_loop note <home>          fs write_text_file of <home>/notes/2024-05-01 Large note.md
//   crash_save_loop config <data dir>    store set and save of <data dir>/config.json
//   crash_save_loop window-state <dir>   the window-state writer of <dir>/.window-state.json
// It prints "ready" after its first save, so the test kills it only while it saves.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

#include "core/file_scope.hpp"
#include "host/common/event_sink.hpp"
#include "host/crash_save_versions_test_support.hpp"
#include "host/fs/fs_service.hpp"
#include "host/fs/fs_test_support.hpp"
#include "host/fs/runtime_scope.hpp"
#include "host/store/open_stores.hpp"
#include "host/store/store_service.hpp"
#include "host/window_state/state_file.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

const FileScope home_scope = fs_test::home_scope();
using fs_test::uri_component;

class NoEvents final : public EventSink {
 public:
  void emit(const std::string&, const nlohmann::ordered_json&) override {}
};

[[noreturn]] void fail(const std::string& what) {
  std::cerr << what << '\n';
  std::exit(1);
}

// Alternates the two versions for ever; only a kill (or a failed save) ends it. Ready once the
// first save is done, so that a kill soon after lands among saves rather than in the set-up.
[[noreturn]] void loop(const std::function<Result<HostReply>(int)>& save) {
  for (int round = 0;; ++round) {
    if (const auto outcome = save(round % 2); !outcome.ok()) fail(outcome.error());
    if (round == 0) std::cout << "ready" << std::endl;
  }
}

Result<HostReply> call(const HostService& service, const std::string& operation, const nlohmann::json& arguments) {
  const std::string body = arguments.dump();
  const HostRequest request{.operation = service.name + "." + operation,
                            .headers = {{"content-type", "application/json"}},
                            .body = {body.begin(), body.end()},
                            .source = {.window_label = "main", .shell_page = true}};
  return service.operations.at(operation)(request, home_scope);
}

[[noreturn]] void save_note(const fs::path& home) {
  UserDirs dirs;
  dirs.home_dir = home.native();
  const RuntimeScope runtime;
  const HostService service = fs_service(runtime, dirs);
  const std::string path = uri_component((home / "notes" / "2024-05-01 Large note.md").native());
  const std::string versions[] = {crash_save::note_text(0), crash_save::note_text(1)};
  loop([&](int version) {
    const std::string& text = versions[version];
    const HostRequest request{.operation = "fs.write_text_file",
                              .headers = {{"content-type", "application/octet-stream"}, {"path", path}},
                              .body = {text.begin(), text.end()},
                              .source = {.window_label = "main", .shell_page = true}};
    return service.operations.at("write_text_file")(request, home_scope);
  });
}

[[noreturn]] void save_config(const fs::path& data_dir) {
  NoEvents events;
  OpenStores stores(data_dir.native(), events);
  const HostService service = store_service(stores);
  const auto loaded = call(service, "load", {{"path", "config.json"}, {"options", nullptr}});
  if (!loaded.ok()) fail(loaded.error());
  const auto rid = nlohmann::json::parse(loaded.value().body);
  const nlohmann::json versions[] = {crash_save::config_value(0), crash_save::config_value(1)};
  loop([&](int version) {
    const auto set =
        call(service, "set", {{"rid", rid}, {"key", crash_save::config_key}, {"value", versions[version]}});
    return set.ok() ? call(service, "save", {{"rid", rid}}) : set;
  });
}

[[noreturn]] void save_window_state(const fs::path& folder) {
  const WindowStateCache versions[] = {crash_save::window_cache(0), crash_save::window_cache(1)};
  loop([&](int version) -> Result<HostReply> {
    const auto written = write_window_state_file(folder, versions[version]);
    if (!written.ok()) return Failure{written.error()};
    return HostReply::json(nullptr);
  });
}

}  // namespace
}  // namespace velumark

int main(int argc, char** argv) {
  if (argc != 3) velumark::fail("usage: crash_save_loop note|config|window-state <folder>");
  const std::string kind = argv[1];
  const std::filesystem::path folder = argv[2];
  if (kind == "note") velumark::save_note(folder);
  if (kind == "config") velumark::save_config(folder);
  if (kind == "window-state") velumark::save_window_state(folder);
  velumark::fail("unknown kind: " + kind);
}
