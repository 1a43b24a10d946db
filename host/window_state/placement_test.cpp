#include "host/window_state/placement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velumark {
namespace {

SavedWindowState rectangle(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  SavedWindowState state;
  state.x = x;
  state.y = y;
  state.width = width;
  state.height = height;
  return state;
}

TEST(WindowPlacement, ACornerOnAnyMonitorDecides) {
  const std::vector<MonitorArea> two_monitors{{{0, 0}, {1920, 1080}}, {{-1280, 100}, {1280, 1024}}};
  struct Case {
    std::string name;
    SavedWindowState window;
    bool expected;
  };
  const std::vector<Case> cases{
      {"wholly inside", rectangle(100, 100, 800, 600), true},
      {"only the top-left corner inside", rectangle(1800, 1000, 800, 600), true},
      {"only the bottom-right corner inside", rectangle(-700, -560, 800, 600), true},
      {"only the top-right corner inside", rectangle(-1500, 500, 1600, 600), true},
      {"on the second monitor, left of the first", rectangle(-1200, 300, 800, 600), true},
      {"the left edge counts as inside", rectangle(0, 0, 0, 0), true},
      {"right and bottom edges are outside", rectangle(1920, 1080, 100, 100), false},
      {"off to the right", rectangle(3000, 100, 800, 600), false},
      {"in the gap above the second monitor", rectangle(-1000, -700, 500, 700), false},
      {"covers a monitor with no corner on it", rectangle(-10, -10, 1940, 1150), false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(on_some_monitor(test.window, two_monitors), test.expected) << test.name;
  }
}

TEST(WindowPlacement, NoMonitorsMeansNowhere) { EXPECT_FALSE(on_some_monitor(rectangle(0, 0, 800, 600), {})); }

}  // namespace
}  // namespace velumark
