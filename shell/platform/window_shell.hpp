#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/platform/scheme_request.hpp"
#include "shell/result.hpp"

namespace velumark::platform {

/// What the main window is made from.
struct WindowOptions {
  std::string label;
  std::string title;
  int width;
  int height;
  int min_width;
  int min_height;
  std::string start_url;
  std::vector<std::uint8_t> icon_png;
  std::string bridge_script;  // injected into the top frame of the shell's pages before their scripts
};

/// The application's name and version, for the default menu and its About item.
struct MenuInfo {
  std::string product_name;
  std::string version;
};

/// The per-user folders, from the platform's conventions (XDG on Linux).
struct UserDirs {
  std::string home;
  std::string data;    // the application data folder, named after the identifier
  std::string config;  // the application configuration folder, named after the identifier
};

/// One window with a web view on the shell's scheme, the default menu and the event loop.
class WindowShell {
 public:
  virtual ~WindowShell() = default;

  [[nodiscard]] virtual UserDirs user_dirs() const = 0;
  /// Runs the event loop until the application exits; fails when the window cannot be made.
  virtual Result<int> run(const WindowOptions& main_window, const MenuInfo& menu, SchemeHandler handler) = 0;
  /// Queues work for the main thread; safe from any thread.
  virtual void post_to_main(std::function<void()> task) = 0;
};

/// The platform's backend.
std::unique_ptr<WindowShell> make_window_shell(const std::string& identifier);

}  // namespace velumark::platform
