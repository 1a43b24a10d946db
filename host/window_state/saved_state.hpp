#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace velumark {

/// What is remembered of one window, in physical pixels and screen coordinates.
struct SavedWindowState {
  std::uint32_t width = 0;  // inner size
  std::uint32_t height = 0;
  std::int32_t x = 0;  // outer position
  std::int32_t y = 0;
  std::int32_t prev_x = 0;  // the position before the last move: the normal window's, once maximized
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const SavedWindowState&) const = default;
};

/// The default record: nothing known yet, restored like a missing one.
inline constexpr SavedWindowState empty_window_state{};

/// The remembered windows, by label.
using WindowStateCache = std::map<std::string, SavedWindowState, std::less<>>;

}  // namespace velumark
