#pragma once

#include <variant>

#include "core/result.hpp"
#include "host/window_state/saved_state.hpp"
#include "host/window_state/state_flags.hpp"
#include "host/window_state/window_handle.hpp"

namespace velumark {

/// Puts a saved state on the window, one registered part after the other: decorations, position
/// (only onto an attached monitor), inner size, maximize, full screen, show and focus. Size and
/// position are first fitted into the work area of the window's monitor (see `fitted_to`). The
/// first failing step stops it; the window keeps what was applied before.
Result<std::monostate> apply_saved_state(WindowHandle& window, const SavedWindowState& state, StateFlags flags);

Result<std::monostate> show_and_focus(WindowHandle& window);

}  // namespace velumark
