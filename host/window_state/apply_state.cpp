#include "host/window_state/apply_state.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "host/window_state/placement.hpp"

namespace velumark {
namespace {

// Where the saved window goes: `fitted` to the work area of its monitor, or none without monitors.
struct Placement {
  std::vector<MonitorArea> monitors;
  std::optional<SavedWindowState> fitted;
};

Result<Placement> placement(const WindowHandle& window, const SavedWindowState& state) {
  auto monitors = window.monitors();
  if (!monitors.ok()) return Failure{monitors.error()};
  const auto minimum = window.minimum_size();
  if (!minimum.ok()) return Failure{minimum.error()};
  Placement placed{std::move(monitors.value()), std::nullopt};
  if (const MonitorArea* monitor = monitor_for(state, placed.monitors)) {
    placed.fitted = fitted_to(state, monitor->work_area, minimum.value());
  }
  return placed;
}

// Only onto a monitor the saved window was on; a maximized window goes to where its normal self
// was, so un-maximizing returns it there.
Result<std::monostate> place(WindowHandle& window, const SavedWindowState& saved, const Placement& placed) {
  if (!placed.fitted || !on_some_monitor(saved, placed.monitors)) return std::monostate{};
  const SavedWindowState& state = *placed.fitted;
  return window.set_outer_position(state.maximized ? PhysicalPosition{state.prev_x, state.prev_y}
                                                   : PhysicalPosition{state.x, state.y});
}

// A window on no known monitor keeps the size the platform gave it.
Result<std::monostate> resize(WindowHandle& window, const Placement& placed) {
  if (!placed.fitted) return std::monostate{};
  return window.set_inner_size({placed.fitted->width, placed.fitted->height});
}

Result<std::monostate> place_and_resize(WindowHandle& window, const SavedWindowState& state, StateFlags flags) {
  const auto placed = placement(window, state);
  if (!placed.ok()) return Failure{placed.error()};
  if (flags.has_any(state_flags::position)) {
    if (auto done = place(window, state, placed.value()); !done.ok()) return done;
  }
  if (flags.has_any(state_flags::size)) return resize(window, placed.value());
  return std::monostate{};
}

}  // namespace

Result<std::monostate> show_and_focus(WindowHandle& window) {
  if (auto shown = window.show(); !shown.ok()) return shown;
  return window.focus();
}

Result<std::monostate> apply_saved_state(WindowHandle& window, const SavedWindowState& state, StateFlags flags) {
  if (flags.has_any(state_flags::decorations)) {
    if (auto done = window.set_decorations(state.decorated); !done.ok()) return done;
  }
  if (flags.has_any(state_flags::position | state_flags::size)) {
    if (auto done = place_and_resize(window, state, flags); !done.ok()) return done;
  }
  if (flags.has_any(state_flags::maximized) && state.maximized) {
    if (auto done = window.maximize(); !done.ok()) return done;
  }
  if (flags.has_any(state_flags::fullscreen)) {
    if (auto done = window.set_fullscreen(state.fullscreen); !done.ok()) return done;
  }
  if (flags.has_any(state_flags::visible) && state.visible) return show_and_focus(window);
  return std::monostate{};
}

}  // namespace velumark
