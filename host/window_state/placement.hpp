#pragma once

#include <vector>

#include "host/window_state/saved_state.hpp"
#include "host/window_state/window_handle.hpp"

namespace velumark {

/// True when a corner of the saved rectangle (x, y, width, height) lies on one of the monitors,
/// so moving the window there cannot leave it out of reach.
[[nodiscard]] bool on_some_monitor(const SavedWindowState& state, const std::vector<MonitorArea>& monitors);

/// The monitor a saved window opens on: the first that a corner of it lies on, else the first of
/// all (the primary); none without monitors.
[[nodiscard]] const MonitorArea* monitor_for(const SavedWindowState& state, const std::vector<MonitorArea>& monitors);

/// The saved geometry fitted into the work area: the size no larger than it, though never below
/// `minimum`, and both positions (the normal window's in prev) moved just far enough that the
/// window lies inside it, or at its top left when it is larger. A saved size far beyond every
/// screen would have the platform allocate a surface that large.
[[nodiscard]] SavedWindowState fitted_to(SavedWindowState state, const ScreenArea& work_area, PhysicalSize minimum);

}  // namespace velumark
