#pragma once

#include <vector>

#include "host/window_state/saved_state.hpp"
#include "host/window_state/window_handle.hpp"

namespace velumark {

/// True when a corner of the saved rectangle (x, y, width, height) lies on one of the monitors,
/// so moving the window there cannot leave it out of reach.
[[nodiscard]] bool on_some_monitor(const SavedWindowState& state, const std::vector<MonitorArea>& monitors);

}  // namespace velumark
