#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "host/common/event_sink.hpp"
#include "host/fs/folder_picker.hpp"
#include "host/fs/user_dirs.hpp"
#include "host/window_state/window_handle.hpp"
#include "shell/page_actions.hpp"
#include "shell/platform/scheme_request.hpp"
#include "shell/spelling_dictionaries.hpp"
#include "shell/view_settings.hpp"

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
  ViewSettings view;          // in force from the first paint of the start page on
  // The locale's spelling dictionaries, most wanted first: the first that loads serves when none chosen does.
  std::vector<std::string> spelling_languages;
  std::vector<SpellingDictionary> dictionaries;  // those installed, which the user may choose from
};

/// The application's name and version, for the default menu and its About item.
struct MenuInfo {
  std::string product_name;
  std::string version;
};

/// What the application hears of its windows, on the main thread.
struct WindowEvents {
  std::function<void(const std::shared_ptr<WindowHandle>&)> ready;  // made, not yet shown
  std::function<void(std::string_view label, PhysicalSize inner)> resized;
  std::function<void(std::string_view label, PhysicalPosition outer)> moved;
  std::function<void(std::string_view label)> close_requested;
  std::function<void(double zoom_level)> zoomed;         // the user zoomed the page from the menu or its keys
  std::function<void(bool enabled)> spell_checking_set;  // the user turned spell checking on or off
  std::function<void(const std::vector<std::string>& languages)> spelling_languages_set;  // the user chose these
};

/// One window with a web view on the shell's scheme, the default menu and the event loop.
class WindowShell {
 public:
  virtual ~WindowShell() = default;

  /// The per-user folders, from the platform's conventions (XDG on Linux).
  [[nodiscard]] virtual UserDirs user_dirs() const = 0;
  virtual FolderPicker& folder_picker() = 0;
  /// Delivers host events to the shell's own pages.
  virtual EventSink& event_sink() = 0;

  /// Runs the event loop until the application exits; fails when the window cannot be made.
  /// `on_exit` runs once the loop ended, while the windows still exist.
  virtual Result<int> run(const WindowOptions& main_window, const MenuInfo& menu, SchemeHandler handler,
                          WindowEvents events, std::function<void()> on_exit) = 0;
  /// Queues work for the main thread; safe from any thread.
  virtual void post_to_main(std::function<void()> task) = 0;
  /// Offers in the menu the page's items its current screen can carry out; on the main thread. A page that
  /// loads offers none until it says so.
  virtual void offer_page_actions(PageActions actions) = 0;
  /// Brings the main window, once it exists, to the front with the focus; on the main thread.
  virtual void raise_main_window() = 0;
};

/// The platform's backend.
std::unique_ptr<WindowShell> make_window_shell(const std::string& identifier);

}  // namespace velumark::platform
