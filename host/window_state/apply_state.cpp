#include "host/window_state/apply_state.hpp"

#include "host/window_state/placement.hpp"

namespace velumark {
namespace {

// A maximized window goes to where its normal self was, so un-maximizing returns it there.
Result<std::monostate> place(WindowHandle& window, const SavedWindowState& state) {
  const auto monitors = window.monitors();
  if (!monitors.ok()) return Failure{monitors.error()};
  if (!on_some_monitor(state, monitors.value())) return std::monostate{};
  return window.set_outer_position(state.maximized ? PhysicalPosition{state.prev_x, state.prev_y}
                                                   : PhysicalPosition{state.x, state.y});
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
  if (flags.has_any(state_flags::position)) {
    if (auto done = place(window, state); !done.ok()) return done;
  }
  if (flags.has_any(state_flags::size)) {
    if (auto done = window.set_inner_size({state.width, state.height}); !done.ok()) return done;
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
