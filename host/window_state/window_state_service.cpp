/*
 * Turns requests into calls on the window-state tracker and ties the tracker's load and save to
 * the host's start and exit. A restore or save is wrapped as a task, posted to the main thread,
 * and waited for through a future that carries its result back. The tracker is held by reference
 * throughout, so it must outlive the returned service and any posted work.
 */
#include "host/window_state/window_state_service.hpp"

#include <future>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/common/invalid_args.hpp"
#include "host/common/named_arguments.hpp"
#include "host/window_state/state_file.hpp"

namespace velumark {
namespace {

using Work = std::function<Result<std::monostate>()>;

// Blocks until the work is answered, so calling it on the main thread would wait for a task that
// same thread has yet to run.
Result<HostReply> on_main_thread(const PostToMain& post_to_main, Work work) {
  // Shared because std::function needs a copyable callable and a promise can only be moved.
  auto promise = std::make_shared<std::promise<Result<std::monostate>>>();
  auto answer = promise->get_future();
  // Moving the promise leaves the task as its sole owner. A task destroyed unrun then breaks the
  // promise and wakes the wait below with future_error; a copy kept here would make that wait
  // endless.
  post_to_main([promise = std::move(promise), work = std::move(work)] { promise->set_value(work()); });
  try {
    const auto done = answer.get();
    if (!done.ok()) return Failure{done.error()};
    return HostReply::json(nullptr);
  } catch (const std::future_error&) {
    // The main thread dropped the work unrun: it is shutting down.
    return Failure{"the window-state work was dropped: the application is exiting"};
  }
}

Result<std::string> label_argument(const HostRequest& request) {
  const auto parsed = read_named_arguments(request.body);
  if (!parsed.ok()) return invalid_args("label", request.operation, parsed.error());
  const nlohmann::json& arguments = parsed.value();
  const auto label = arguments.find("label");
  if (label == arguments.end()) return invalid_args("label", request.operation, "missing required key label");
  if (!label->is_string()) return invalid_args("label", request.operation, "expected a string");
  return label->get<std::string>();
}

Operation file_name() {
  return [](const HostRequest&, const FileScope&) -> Result<HostReply> {
    return HostReply::json(std::string(window_state_file_name));
  };
}

// The label is checked before posting, so a malformed request is answered without involving the
// main thread.
Operation restore_state(WindowStateTracker& service, PostToMain post_to_main) {
  return [&service, post_to_main](const HostRequest& request, const FileScope&) -> Result<HostReply> {
    const auto label = label_argument(request);
    if (!label.ok()) return Failure{label.error()};
    return on_main_thread(post_to_main, [&service, label = label.value()] { return service.restore(label); });
  };
}

Operation save_window_state(WindowStateTracker& service, PostToMain post_to_main) {
  return [&service, post_to_main](const HostRequest&, const FileScope&) -> Result<HostReply> {
    return on_main_thread(post_to_main, [&service] { return service.save(); });
  };
}

}  // namespace

// Braced initialisers run left to right, so restore_state copies post_to_main before the last
// entry moves from it; keep the move last.
HostService window_state_service(WindowStateTracker& service, PostToMain post_to_main) {
  return HostService{
      .name = "window_state",
      .operations = {{"filename", file_name()},
                     {"restore_state", restore_state(service, post_to_main)},
                     {"save_window_state", save_window_state(service, std::move(post_to_main))}},
      .initialize = [&service] { service.load(); },
      // Nobody is left to tell of a failed save at exit; the old file stays whole.
      .on_exit = [&service] { (void)service.save(); },
  };
}

}  // namespace velumark
