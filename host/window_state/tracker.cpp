#include "host/window_state/tracker.hpp"

#include <memory>
#include <string>
#include <utility>

#include "core/main_thread.hpp"
#include "host/window_state/apply_state.hpp"
#include "host/window_state/live_state.hpp"
#include "host/window_state/state_file.hpp"

namespace velumark {
namespace {

class RestoringLock {
 public:
  explicit RestoringLock(std::shared_ptr<std::atomic<int>> holders) : holders_(std::move(holders)) { ++*holders_; }
  ~RestoringLock() { --*holders_; }
  RestoringLock(const RestoringLock&) = delete;
  RestoringLock& operator=(const RestoringLock&) = delete;

 private:
  std::shared_ptr<std::atomic<int>> holders_;
};

// An unanswered query counts as yes, which skips the update: better keep the record than guess.
bool holds_or_unknown(const Result<bool>& answer) { return !answer.ok() || answer.value(); }

// A minimized window's size is not the user's; neither is a maximized, decorated, resizable one's,
// so the record keeps the normal window's size for the next un-maximize.
bool records_resize(const WindowHandle& window) {
  if (holds_or_unknown(window.is_minimized())) return false;
  return !(holds_or_unknown(window.is_maximized()) && holds_or_unknown(window.is_decorated()) &&
           holds_or_unknown(window.is_resizable()));
}

bool answered_yes(const Result<bool>& answer) { return answer.ok() && answer.value(); }

// The record follows the window; `keep_prev` when the place it leaves is no normal window's.
void move_record(SavedWindowState& state, PhysicalPosition to, bool keep_prev) {
  if (!keep_prev) {
    state.prev_x = state.x;
    state.prev_y = state.y;
  }
  state.x = to.x;
  state.y = to.y;
}

}  // namespace

WindowStateTracker::WindowStateTracker(std::filesystem::path config_folder, StateFlags flags)
    : folder_(std::move(config_folder)), flags_(flags) {}

void WindowStateTracker::load() {
  assert_main_thread();
  auto loaded = read_window_state_file(folder_ / window_state_file_name);
  const std::lock_guard lock(cache_mutex_);
  cache_ = std::move(loaded);
}

void WindowStateTracker::window_ready(const std::shared_ptr<WindowHandle>& window) {
  assert_main_thread();
  (void)restore_window(*window);
  windows_.insert_or_assign(window->label(), window);
}

void WindowStateTracker::window_resized(std::string_view label, PhysicalSize size) {
  assert_main_thread();
  if (!flags_.has_any(state_flags::size) || *restoring_ > 0) return;
  const auto window = followed(label);
  if (!window || !records_resize(*window)) return;
  const std::lock_guard lock(cache_mutex_);
  const auto found = cache_.find(label);
  if (found == cache_.end()) return;
  found->second.width = size.width;
  found->second.height = size.height;
}

void WindowStateTracker::window_moved(std::string_view label, PhysicalPosition position) {
  assert_main_thread();
  if (!flags_.has_any(state_flags::position) || *restoring_ > 0) return;
  const auto window = followed(label);
  if (!window || holds_or_unknown(window->is_minimized())) return;
  const std::lock_guard lock(cache_mutex_);
  const auto found = cache_.find(label);
  if (found == cache_.end()) return;
  // A maximized window moves more than once (its frame settles as the window manager takes the
  // borders off): only the first move leaves the normal place behind in prev.
  const bool maximized = answered_yes(window->is_maximized());
  move_record(found->second, position, maximized && placed_maximized_.contains(label));
  if (maximized) {
    placed_maximized_.emplace(label);
  } else {
    placed_maximized_.erase(std::string(label));
  }
}

void WindowStateTracker::window_close_requested(std::string_view label) {
  assert_main_thread();
  if (const auto window = followed(label)) (void)update_from_live(std::string(label), *window);
}

Result<std::monostate> WindowStateTracker::restore(std::string_view label) {
  assert_main_thread();
  const auto window = followed(label);
  if (!window) return Failure{"window not found: " + std::string(label)};
  return restore_window(*window);
}

Result<std::monostate> WindowStateTracker::save() {
  assert_main_thread();
  for (const auto& [label, handle] : windows_) {
    const auto window = handle.lock();
    if (!window) continue;
    if (auto updated = update_from_live(label, *window); !updated.ok()) return updated;
  }
  WindowStateCache snapshot;
  {
    const std::lock_guard lock(cache_mutex_);
    snapshot = cache_;
  }
  return write_window_state_file(folder_, snapshot);
}

Result<std::monostate> WindowStateTracker::restore_window(WindowHandle& window) {
  const std::string label = window.label();
  // The platform delivers the events of the restore later, from its loop: a restored maximized
  // window's move would otherwise pass for the user's and replace the normal place in prev.
  auto restoring = std::make_shared<RestoringLock>(restoring_);
  auto restored = [&]() -> Result<std::monostate> {
    const auto saved = record(label);
    if (!saved || *saved == empty_window_state) return record_live(label, window);
    // The saved place of a maximized window is the maximized one; its normal place is in prev.
    if (saved->maximized) placed_maximized_.emplace(label);
    return apply_saved_state(window, *saved, flags_);
  }();
  window.after_pending_changes([restoring]() mutable { restoring.reset(); });
  const std::lock_guard lock(cache_mutex_);
  cache_.try_emplace(label, empty_window_state);
  return restored;
}

// Nothing known of the window yet: its current state becomes the record.
Result<std::monostate> WindowStateTracker::record_live(const std::string& label, WindowHandle& window) {
  const auto live = read_live_state(window, flags_);
  if (!live.ok()) return Failure{live.error()};
  store(label, live.value());
  if (flags_.has_any(state_flags::visible)) return show_and_focus(window);
  return std::monostate{};
}

Result<std::monostate> WindowStateTracker::update_from_live(const std::string& label, const WindowHandle& window) {
  const auto current = record(label);
  if (!current) return std::monostate{};
  const auto updated = updated_from_live(*current, window, flags_);
  if (!updated.ok()) return Failure{updated.error()};
  store(label, updated.value());
  return std::monostate{};
}

std::shared_ptr<WindowHandle> WindowStateTracker::followed(std::string_view label) const {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.lock();
}

std::optional<SavedWindowState> WindowStateTracker::record(std::string_view label) const {
  const std::lock_guard lock(cache_mutex_);
  const auto found = cache_.find(label);
  if (found == cache_.end()) return std::nullopt;
  return found->second;
}

void WindowStateTracker::store(const std::string& label, const SavedWindowState& state) {
  const std::lock_guard lock(cache_mutex_);
  cache_.insert_or_assign(label, state);
}

}  // namespace velumark
