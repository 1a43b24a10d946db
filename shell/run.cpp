/*
 * Puts the application together, runs it and turns the result into an exit status. The data folder
 * is claimed for one instance before the services, router, worker pool and scheme server are built
 * over it. The window shell then drives everything through callbacks: page requests go to the
 * scheme server, window events to the state tracker or the settings store, and the exit callback
 * winds things down in a fixed order. These parts are locals of one function that refer to each
 * other, so their declaration order decides what is still alive when another is destroyed.
 */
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
#include "shell/app_menu_service.hpp"
#include "shell/asset_resolver.hpp"
#include "shell/bridge_script.hpp"
#include "shell/launch_token.hpp"
#include "shell/platform/window_shell.hpp"
#include "shell/request_router.hpp"
#include "shell/scheme_server.hpp"
#include "shell/single_instance.hpp"
#include "shell/spelling_dictionaries.hpp"
#include "shell/spelling_languages.hpp"
#include "shell/view_settings.hpp"
#include "shell/worker_pool.hpp"

namespace velumark {
namespace {

// Enough that a folder picker holding one worker while open never stalls the other requests.
constexpr std::size_t worker_threads = 4;
constexpr int fatal_status = 101;

// The token put into the bridge script must be the one the SchemeServer was given, or the page's
// operations are refused. An icon missing from the assets becomes empty bytes rather than an
// error.
platform::WindowOptions main_window_options(const AppContext& context, const std::string& token,
                                            const ViewSettings& view, const std::string& user_config_dir) {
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
      .view = view,
      .spelling_languages = spelling_languages(process_locale()),
      .dictionaries = installed_dictionaries(dictionary_folders(user_config_dir)),
  };
}

// The page's settings file, opened as the page opens it (same file, same options), so the page's load finds this
// store open: the shell's keys and the page's share one cache and one writer.
std::shared_ptr<Store> open_settings_file(OpenStores& stores) {
  const auto rid = stores.load(settings_file, StoreLoadOptions{});
  if (!rid.ok()) {
    std::cerr << "velumark: cannot open " << settings_file << ": " << rid.error() << std::endl;
    return nullptr;
  }
  const auto store = stores.find(rid.value());
  return store.ok() ? store.value() : nullptr;
}

// Falls back to default settings when there is no store or it cannot be read; problems found in a
// readable one are printed and do not stop the start.
ViewSettings view_settings_in(const std::shared_ptr<Store>& settings) {
  if (!settings) return ViewSettings{};
  // Takes a copy of the whole cache, so nothing here refers into the store after read returns.
  const auto members = settings->read([](const nlohmann::json& cache) { return cache; });
  if (!members.ok()) return ViewSettings{};
  const auto read = read_view_settings(members.value());
  for (const auto& problem : read.problems) std::cerr << "velumark: " << problem << std::endl;
  return read.settings;
}

// A failed write stays with the store, which tries again after the next change and at exit.
void keep_setting(const std::shared_ptr<Store>& settings, std::string_view key, nlohmann::json value) {
  if (settings) (void)settings->set(std::string(key), std::move(value));
}

// The callbacks refer to the tracker and to the caller's own shared_ptr, not a copy of it, so both
// must stay alive until the shell's run returns.
platform::WindowEvents window_events(WindowStateTracker& window_state, const std::shared_ptr<Store>& settings) {
  return platform::WindowEvents{
      .ready = [&window_state](const std::shared_ptr<WindowHandle>& window) { window_state.window_ready(window); },
      .resized = [&window_state](std::string_view label,
                                 PhysicalSize size) { window_state.window_resized(label, size); },
      .moved = [&window_state](std::string_view label, PhysicalPosition at) { window_state.window_moved(label, at); },
      .close_requested = [&window_state](std::string_view label) { window_state.window_close_requested(label); },
      .zoomed = [&settings](double level) { keep_setting(settings, zoom_level_key, level); },
      .spell_checking_set = [&settings](bool enabled) { keep_setting(settings, spell_checking_key, enabled); },
      .spelling_languages_set =
          [&settings](const std::vector<std::string>& languages) {
            keep_setting(settings, spelling_languages_key, languages);
          },
  };
}

int run_application() {
  const AppContext context = build_app_context();
  const auto shell = platform::make_window_shell(std::string(context.config.identifier));
  const auto post_to_main = [&shell](std::function<void()> task) { shell->post_to_main(std::move(task)); };

  const UserDirs dirs = shell->user_dirs();
  // Before anything reads or writes the settings, window state or web storage, which one instance owns.
  const InstanceStart instance = start_instance(dirs.app_data_dir);
  if (!instance.first) {
    // No instance and no problem means an earlier one answered the request to raise its window, so
    // this start ends with success.
    if (instance.problem.empty()) return 0;
    std::cerr << "velumark: " << instance.problem << std::endl;
    return fatal_status;
  }
  // The callback runs on the instance's answering thread, so raising the window is posted to the
  // main one. The later start gets its answer once that task is posted, not once the window is up.
  instance.first->answer_later_starts([&shell] { shell->post_to_main([&shell] { shell->raise_main_window(); }); });
  RuntimeScope runtime_scope;
  WindowStateTracker window_state(dirs.app_config_dir, state_flags::all);
  OpenStores settings(dirs.app_data_dir, shell->event_sink());
  RequestRouter router(context.permissions);
  // Registration order is also start and exit order, so window_state does its exit work before
  // store does.
  router.add(fs_service(runtime_scope, dirs));
  router.add(dialog_service(shell->folder_picker(), runtime_scope));
  router.add(window_state_service(window_state, post_to_main));
  router.add(store_service(settings));
  router.add(app_info_service(context.config));
  router.add(app_menu_service([&shell](PageActions actions) {
    // actions is copied into the task, which may run after this callback has returned.
    shell->post_to_main([&shell, actions] { shell->offer_page_actions(actions); });
  }));
  router.initialize_services();
  const auto page_settings = open_settings_file(settings);

  const std::string token = make_launch_token();
  // Optional so that the exit callback can end the pool while the router and the stores still
  // live. The server keeps a reference to the pool inside, so no operation may reach it after that
  // reset.
  std::optional<WorkerPool> workers(std::in_place, worker_threads);
  const SchemeServer server(*context.assets, router, *workers, token, post_to_main);

  const auto outcome = shell->run(
      main_window_options(context, token, view_settings_in(page_settings), dirs.config_dir),
      platform::MenuInfo{std::string(context.config.product_name), std::string(context.config.version)},
      [&server](platform::SchemeRequest request, std::unique_ptr<platform::SchemeResponder> responder) {
        server.handle(std::move(request), std::move(responder));
      },
      window_events(window_state, page_settings),
      [&workers, &router, &instance] {
        // A start from now on waits for this one to end rather than handing over to it.
        instance.first->stop_answering();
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

// run_application has returned by the time std::exit is called, so its locals are destroyed;
// std::exit does not destroy the locals of functions still on the stack.
void run() { std::exit(run_application()); }

}  // namespace velumark
