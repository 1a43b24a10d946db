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

}  // namespace

bool on_some_monitor(const SavedWindowState& state, const std::vector<MonitorArea>& monitors) {
  const auto points = corners(state);
  return std::ranges::any_of(monitors, [&points](const MonitorArea& monitor) {
    return std::ranges::any_of(points, [&monitor](Point point) { return contains(monitor, point); });
  });
}

}  // namespace velumark
