#pragma once

#include "core/result.hpp"
#include "host/window_state/saved_state.hpp"
#include "host/window_state/state_flags.hpp"
#include "host/window_state/window_handle.hpp"

namespace velumark {

/// The window's current state for the registered flags; unregistered parts keep the empty
/// state's values and `prev_x`, `prev_y` stay 0. A failing query fails the whole read.
[[nodiscard]] Result<SavedWindowState> read_live_state(const WindowHandle& window, StateFlags flags);

/// The record brought up to date from the window (close request, exit). Size and position are
/// taken only from a window that is neither maximized nor minimized, so the record keeps the
/// normal window's geometry; `prev_x`, `prev_y` are left alone. A failing query fails the update.
[[nodiscard]] Result<SavedWindowState> updated_from_live(SavedWindowState record, const WindowHandle& window,
                                                         StateFlags flags);

}  // namespace velumark
