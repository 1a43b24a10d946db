// Whole requests on the shell's scheme, as the web view hands them over, through the scheme
// server and the router to the real file and settings services over a fake HOME. Only a page
// the shell served (with the launch token) may ever get an operation done.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include "fuzz/fuzz_home.hpp"
#include "host/common/event_sink.hpp"
#include "host/fs/fs_service.hpp"
#include "host/fs/runtime_scope.hpp"
#include "host/store/open_stores.hpp"
#include "host/store/store_service.hpp"
#include "shell/request_router.hpp"
#include "shell/scheme_server.hpp"
#include "shell/test_asset_table.hpp"

namespace {

constexpr std::string_view token = "fuzz-token";

class NoEvents final : public velumark::EventSink {
 public:
  void emit(const std::string&, const nlohmann::ordered_json&) override {}
};

// Hands the response over through a promise it only refers to, so that promise has to outlive the
// responder's use of it. A second respond() would throw from set_value, so a request may be
// answered once.
class Responder final : public velumark::platform::SchemeResponder {
 public:
  explicit Responder(std::promise<velumark::platform::SchemeResponse>& answer) : answer_(answer) {}
  void respond(velumark::platform::SchemeResponse response) override { answer_.set_value(std::move(response)); }

 private:
  std::promise<velumark::platform::SchemeResponse>& answer_;
};

// One whole shell, wired in member order: `table` is made from `assets`, which therefore has to
// come first. Members are destroyed in reverse, so `server` goes while the table, router and
// workers it was given still exist.
struct Shell {
  velumark::fuzzing::FuzzHome home;
  velumark::UserDirs dirs;
  velumark::RuntimeScope runtime;
  NoEvents events;
  std::unique_ptr<velumark::OpenStores> settings;
  std::unique_ptr<velumark::RequestRouter> router;
  velumark::testing::TestAssetTable assets;
  velumark::AssetTable table = assets.table();
  velumark::WorkerPool workers{1};
  std::unique_ptr<velumark::SchemeServer> server;

  Shell() {
    // The folders are filled in before the stores and the file service are built from them, and
    // both services are added before the server gets the router.
    dirs.home_dir = home.home().native();
    dirs.app_data_dir = home.data().native();
    settings = std::make_unique<velumark::OpenStores>(dirs.app_data_dir, events);
    router = std::make_unique<velumark::RequestRouter>(velumark::application_permissions());
    router->add(velumark::fs_service(runtime, dirs));
    router->add(velumark::store_service(*settings));
    // The last argument runs a task at once on the calling thread, as no event loop turns here to
    // run it later.
    server = std::make_unique<velumark::SchemeServer>(table, *router, workers, std::string(token),
                                                      [](std::function<void()> task) { task(); });
  }
};

// Built on the first input and kept for the process, so what one input writes to the fake HOME is
// still there for the next.
Shell& shell() {
  static Shell shell;
  return shell;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool with_token = input.ConsumeBool();
  const std::string operations[] = {"fs.read_dir", "fs.stat",    "fs.read_text_file", "fs.write_text_file",
                                    "fs.remove",   "fs.exists",  "store.load",        "store.set",
                                    "store.get",   "store.save", "dialog.open",       ""};
  std::string name = input.PickValueInArray(operations);
  if (name.empty()) name = input.ConsumeRandomLengthString(64);
  velumark::platform::SchemeRequest request{
      .uri = "velumark://localhost/ipc/" + name,
      .method = "POST",
      .headers = {},
      .body = {},
      .window_label = input.ConsumeBool() ? "main" : input.ConsumeRandomLengthString(16),
      .view_uri = input.ConsumeBool() ? "velumark://localhost/app/" : input.ConsumeRandomLengthString(32),
  };
  if (with_token) request.headers.emplace("x-velumark-token", token);
  const std::string header_names[] = {"origin", "content-type", "path", "options", ""};
  for (int count = input.ConsumeIntegralInRange(0, 4); count > 0; --count) {
    std::string header = input.PickValueInArray(header_names);
    if (header.empty()) header = input.ConsumeRandomLengthString(16);
    request.headers[header] = input.ConsumeRandomLengthString(256);
  }
  // Takes all the remaining bytes, so every other draw has to come before it.
  const std::string body = input.ConsumeRemainingBytesAsString();
  request.body.assign(body.begin(), body.end());

  std::promise<velumark::platform::SchemeResponse> answer;
  auto answered = answer.get_future();
  shell().server->handle(std::move(request), std::make_unique<Responder>(answer));
  // `answer` lives on in this frame, so a responder dropped without answering breaks no promise
  // and leaves this waiting until libFuzzer's time limit.
  const auto response = answered.get();
  if (response.status != 200 && response.status != 400) std::abort();
  // The token alone does not promise a 200, as a bad body or operation may still give 400, so only
  // the other direction is checked.
  if (!with_token && response.status == 200) std::abort();
  return 0;
}
