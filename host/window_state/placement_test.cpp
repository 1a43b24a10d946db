/*
 * Checks, with no window involved, the arithmetic that decides where a saved window may reappear.
 * A list of monitor areas and a saved rectangle go into on_some_monitor, monitor_for and
 * fitted_to, and the answers are compared with values worked out by hand. The tables run through
 * one loop per test and print the case name on a mismatch, so a new case needs only a new row.
 */
#include "host/window_state/placement.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velumark {
namespace {

// Leaves prev_x and prev_y at 0 and the flags at their defaults. The fitting test compares whole
// records, so a case that cares about the previous position has to add it through with_prev.
SavedWindowState rectangle(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  SavedWindowState state;
  state.x = x;
  state.y = y;
  state.width = width;
  state.height = height;
  return state;
}

TEST(WindowPlacement, ACornerOnAnyMonitorDecides) {
  const std::vector<MonitorArea> two_monitors{{{0, 0}, {1920, 1080}, {{0, 0}, {1920, 1080}}},
                                              {{-1280, 100}, {1280, 1024}, {{-1280, 100}, {1280, 1024}}}};
  struct Case {
    std::string name;
    SavedWindowState window;
    bool expected;
  };
  // Edges are half open: a corner at 0,0 is on the first monitor, one at 1920,1080 is not. The
  // covering case spans -10,-10 to 1930,1140; its lower corners also miss the second monitor,
  // which ends at 100 + 1024 = 1124.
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

TEST(WindowPlacement, NoMonitorsMeansNowhere) {
  EXPECT_FALSE(on_some_monitor(rectangle(0, 0, 800, 600), {}));
  EXPECT_EQ(monitor_for(rectangle(0, 0, 800, 600), {}), nullptr);
}

TEST(WindowPlacement, TheMonitorACornerLiesOnElseThePrimary) {
  const std::vector<MonitorArea> two_monitors{{{0, 0}, {1920, 1080}, {{0, 0}, {1920, 1080}}},
                                              {{-1280, 100}, {1280, 1024}, {{-1280, 100}, {1280, 1024}}}};
  EXPECT_EQ(monitor_for(rectangle(100, 100, 800, 600), two_monitors), &two_monitors[0]);
  EXPECT_EQ(monitor_for(rectangle(-1200, 300, 800, 600), two_monitors), &two_monitors[1]);
  // With no corner on either monitor the answer is the first entry of the list, so the order of
  // the list matters.
  EXPECT_EQ(monitor_for(rectangle(5000, 5000, 800, 600), two_monitors), &two_monitors[0]);
}

TEST(WindowPlacement, TheSavedGeometryIsFittedIntoTheWorkArea) {
  // Below a top panel 32 pixels high.
  const ScreenArea work_area{{0, 32}, {1920, 1048}};
  const PhysicalSize minimum{600, 400};
  struct Case {
    std::string name;
    SavedWindowState saved;
    SavedWindowState fitted;
  };
  const auto with_prev = [](SavedWindowState state, std::int32_t x, std::int32_t y) {
    state.prev_x = x;
    state.prev_y = y;
    return state;
  };
  // An overhanging window is pushed back before it is cut: 1500 + 1000 passes the right edge, so x
  // becomes 1920 - 1000 = 920, and y becomes 1080 - 700 = 380. Only a size above the work area
  // shrinks. The previous position is fitted separately, and the last case would overflow 32-bit
  // sums.
  const std::vector<Case> cases{
      {"inside", with_prev(rectangle(100, 100, 800, 600), 100, 100),
       with_prev(rectangle(100, 100, 800, 600), 100, 100)},
      {"far larger than the screen", rectangle(100, 100, 40000, 30000), with_prev(rectangle(0, 32, 1920, 1048), 0, 32)},
      {"over the right and bottom edges", with_prev(rectangle(1500, 900, 1000, 700), 1500, 900),
       with_prev(rectangle(920, 380, 1000, 700), 920, 380)},
      {"under the panel and left of the screen", with_prev(rectangle(-50, 0, 800, 600), -50, 0),
       with_prev(rectangle(0, 32, 800, 600), 0, 32)},
      {"smaller than the window may be", with_prev(rectangle(100, 100, 300, 200), 100, 100),
       with_prev(rectangle(100, 100, 600, 400), 100, 100)},
      {"the normal place of a maximized window far off", with_prev(rectangle(0, 32, 1000, 700), 5000, -5000),
       with_prev(rectangle(0, 32, 1000, 700), 920, 32)},
      {"at the ends of the coordinates",
       with_prev(rectangle(INT32_MAX, INT32_MIN, UINT32_MAX, UINT32_MAX), INT32_MIN, INT32_MAX),
       with_prev(rectangle(0, 32, 1920, 1048), 0, 32)},
  };
  for (const auto& c : cases) EXPECT_EQ(fitted_to(c.saved, work_area, minimum), c.fitted) << c.name;

  // When the work area is smaller than the minimum, the minimum wins: 800x600 becomes 600x400, not
  // 500x300, and starts at the area's origin.
  const ScreenArea too_small{{0, 0}, {500, 300}};
  EXPECT_EQ(fitted_to(rectangle(10, 10, 800, 600), too_small, minimum), rectangle(0, 0, 600, 400));
}

}  // namespace
}  // namespace velumark
