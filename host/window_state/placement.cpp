/*
 * Decides which monitor a saved window belongs to and moves its rectangle into a work area.
 * Choosing a monitor tests the rectangle's four corners against each monitor in list order.
 * Fitting handles width and height first and then the positions, one axis at a time. All functions
 * are pure calculations on their arguments.
 */
#include "host/window_state/placement.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velumark {
namespace {

// 64 bits: a coordinate plus a width can pass the 32-bit range.
struct Point {
  std::int64_t x;
  std::int64_t y;
};

bool contains(const MonitorArea& monitor, Point point) {
  const std::int64_t left = monitor.position.x;
  const std::int64_t top = monitor.position.y;
  // The right and bottom edges are excluded: on a monitor at 0 that is 1920 wide, x = 1919 is
  // inside and 1920 belongs to a neighbour starting there.
  return point.x >= left && point.x < left + monitor.size.width && point.y >= top &&
         point.y < top + monitor.size.height;
}

std::array<Point, 4> corners(const SavedWindowState& state) {
  const std::int64_t left = state.x;
  const std::int64_t top = state.y;
  const std::int64_t right = left + state.width;
  const std::int64_t bottom = top + state.height;
  return {Point{left, top}, Point{right, top}, Point{left, bottom}, Point{right, bottom}};
}

bool has_corner_on(const MonitorArea& monitor, const SavedWindowState& state) {
  return std::ranges::any_of(corners(state), [&monitor](Point point) { return contains(monitor, point); });
}

std::uint32_t fitted_length(std::uint32_t length, std::uint32_t room, std::uint32_t least) {
  // The minimum wins over the room: 5000 in a room of 1920 gives 1920, but with a room of 500 and
  // a minimum of 600 the result is 600.
  return std::max(std::min(length, room), least);
}

// The start of a span of `length` moved into [start, start + room), or to `start` when it is longer.
std::int32_t fitted_start(std::int32_t at, std::uint32_t length, std::int32_t start, std::uint32_t room) {
  // Signed 64-bit, as this is negative when the span is longer than the room. For a room of 1920
  // from 0, a length of 1200 gives 720, so a start of 1800 becomes 720; a length of 2000 gives
  // -80, and the outer max returns 0.
  const std::int64_t last = std::int64_t{start} + room - length;
  return static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(at, last), start));
}

}  // namespace

const MonitorArea* monitor_for(const SavedWindowState& state, const std::vector<MonitorArea>& monitors) {
  if (monitors.empty()) return nullptr;
  const auto found =
      std::ranges::find_if(monitors, [&state](const MonitorArea& monitor) { return has_corner_on(monitor, state); });
  // Points into the caller's vector, so it is valid only while that vector lives unchanged.
  return found == monitors.end() ? &monitors.front() : &*found;
}

SavedWindowState fitted_to(SavedWindowState state, const ScreenArea& work_area, PhysicalSize minimum) {
  const auto& [left, top] = work_area.position;
  const auto& [room_x, room_y] = work_area.size;
  // Sizes come first, because the starts below depend on the fitted lengths.
  state.width = fitted_length(state.width, room_x, minimum.width);
  state.height = fitted_length(state.height, room_y, minimum.height);
  state.x = fitted_start(state.x, state.width, left, room_x);
  state.y = fitted_start(state.y, state.height, top, room_y);
  state.prev_x = fitted_start(state.prev_x, state.width, left, room_x);
  state.prev_y = fitted_start(state.prev_y, state.height, top, room_y);
  return state;
}

// Has no fallback to the first monitor, so a caller can tell a window whose screen is gone from
// one that is still there. Ask it about the saved state, not the fitted one, which has already
// been moved.
bool on_some_monitor(const SavedWindowState& state, const std::vector<MonitorArea>& monitors) {
  return std::ranges::any_of(monitors, [&state](const MonitorArea& monitor) { return has_corner_on(monitor, state); });
}

}  // namespace velumark
