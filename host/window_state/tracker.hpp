#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "core/result.hpp"
#include "host/window_state/saved_state.hpp"
#include "host/window_state/state_flags.hpp"
#include "host/window_state/window_handle.hpp"

namespace velumark {

/// Remembers each window's size, position and state across runs: restores them when a window is
/// ready, follows its moves and resizes, and writes them to the configuration folder at exit.
/// Every method runs on the main thread, where the window events arrive.
class WindowStateTracker {
 public:
  WindowStateTracker(std::filesystem::path config_folder, StateFlags flags);

  /// Start-up: fills the cache from the file; a missing or malformed file leaves it empty.
  void load();

  /// Restores the window's saved state (a failed restore is dropped: the window keeps what the
  /// platform made) and starts following its events. The service holds the window only weakly: a
  /// window whose handle is gone counts as closed.
  void window_ready(const std::shared_ptr<WindowHandle>& window);
  void window_resized(std::string_view label, PhysicalSize size);
  void window_moved(std::string_view label, PhysicalPosition position);
  void window_close_requested(std::string_view label);

  /// Restores a followed window again.
  Result<std::monostate> restore(std::string_view label);
  /// Brings the record of every open window up to date and writes the file (exit, and on demand).
  Result<std::monostate> save();

 private:
  Result<std::monostate> restore_window(WindowHandle& window);
  Result<std::monostate> record_live(const std::string& label, WindowHandle& window);
  Result<std::monostate> update_from_live(const std::string& label, const WindowHandle& window);
  [[nodiscard]] std::shared_ptr<WindowHandle> followed(std::string_view label) const;
  [[nodiscard]] std::optional<SavedWindowState> record(std::string_view label) const;
  void store(const std::string& label, const SavedWindowState& state);

  const std::filesystem::path folder_;
  const StateFlags flags_;
  mutable std::mutex cache_mutex_;
  WindowStateCache cache_;
  // The restoring lock: held while a restore runs and until the window has reported what the
  // restore made it do, so those moves and resizes are not recorded. A count of the restores
  // holding it, not a mutex: the events come on the restoring thread itself, even from inside a
  // window command, where trying a held mutex again is undefined. Shared with the waits the
  // windows hold, which may outlive the service.
  std::shared_ptr<std::atomic<int>> restoring_ = std::make_shared<std::atomic<int>>(0);
  std::map<std::string, std::weak_ptr<WindowHandle>, std::less<>> windows_;
  // The windows whose recorded x, y is a maximized window's place, not a normal one.
  std::set<std::string, std::less<>> placed_maximized_;
};

}  // namespace velumark
