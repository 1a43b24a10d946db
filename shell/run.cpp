#include "shell/run.hpp"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "host/fs/dialog_service.hpp"
#include "host/fs/fs_service.hpp"
#include "host/fs/runtime_scope.hpp"
#include "host/store/open_stores.hpp"
#include "host/store/store_service.hpp"
#include "host/window_state/state_flags.hpp"
#include "host/window_state/tracker.hpp"
#include "host/window_state/window_state_service.hpp"
#include "shell/app_context.hpp"
#include "shell/app_info_service.hpp"
#include "shell/asset_resolver.hpp"
#include "shell/bridge_script.hpp"
#include "shell/launch_token.hpp"
#include "shell/platform/window_shell.hpp"
#include "shell/request_router.hpp"
#include "shell/scheme_server.hpp"
#include "shell/worker_pool.hpp"

namespace velumark {
namespace {

// Enough that a folder picker holding one worker while open never stalls the other requests.
constexpr std::size_t worker_threads = 4;
constexpr int fatal_status = 101;

platform::WindowOptions main_window_options(const AppContext& context, const std::string& token) {
  const auto& window = context.main_window;
  return platform::WindowOptions{
      .label = std::string(window.label),
      .title = std::string(window.title),
      .width = window.width,
      .height = window.height,
      .min_width = window.min_width,
      .min_height = window.min_height,
      .start_url = std::string(shell_origin) + std::string(window.start_page),
      .icon_png = context.assets->get(window.icon_key).value_or(std::vector<std::uint8_t>{}),
      .bridge_script = bridge_script_with_token(embedded_bridge_script(), token),
  };
}

platform::WindowEvents window_events(WindowStateTracker& window_state) {
  return platform::WindowEvents{
      .ready = [&window_state](const std::shared_ptr<WindowHandle>& window) { window_state.window_ready(window); },
      .resized = [&window_state](std::string_view label,
                                 PhysicalSize size) { window_state.window_resized(label, size); },
      .moved = [&window_state](std::string_view label, PhysicalPosition at) { window_state.window_moved(label, at); },
      .close_requested = [&window_state](std::string_view label) { window_state.window_close_requested(label); },
  };
}

int run_application() {
  const AppContext context = build_app_context();
  const auto shell = platform::make_window_shell(std::string(context.config.identifier));
  const auto post_to_main = [&shell](std::function<void()> task) { shell->post_to_main(std::move(task)); };

  const UserDirs dirs = shell->user_dirs();
  RuntimeScope runtime_scope;
  WindowStateTracker window_state(dirs.app_config_dir, state_flags::all);
  OpenStores settings(dirs.app_data_dir, shell->event_sink());
  RequestRouter router(context.permissions);
  router.add(fs_service(runtime_scope, dirs));
  router.add(dialog_service(shell->folder_picker(), runtime_scope));
  router.add(window_state_service(window_state, post_to_main));
  router.add(store_service(settings));
  router.add(app_info_service(context.config));
  router.initialize_services();

  const std::string token = make_launch_token();
  std::optional<WorkerPool> workers(std::in_place, worker_threads);
  const SchemeServer server(*context.assets, router, *workers, token, post_to_main);

  const auto outcome = shell->run(
      main_window_options(context, token),
      platform::MenuInfo{std::string(context.config.product_name), std::string(context.config.version)},
      [&server](platform::SchemeRequest request, std::unique_ptr<platform::SchemeResponder> responder) {
        server.handle(std::move(request), std::move(responder));
      },
      window_events(window_state),
      [&workers, &router] {
        // Requests already asked for finish before the services write their state.
        workers.reset();
        router.run_exit_work();
      });
  if (!outcome.ok()) {
    std::cerr << "error while running velumark application: " << outcome.error() << std::endl;
    return fatal_status;
  }
  return outcome.value();
}

}  // namespace

void run() { std::exit(run_application()); }

}  // namespace velumark
