#include "shell/zoom_steps.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velumark {
namespace {

TEST(ChangedZoom, StepsThroughTheUsualLevelsAndStaysAtEitherEnd) {
  struct Case {
    double level;
    ZoomChange change;
    double expected;
  };
  const std::vector<Case> cases{
      {1.0, ZoomChange::in, 1.1},
      {1.1, ZoomChange::in, 1.25},
      {1.25, ZoomChange::in, 1.5},
      {2.5, ZoomChange::in, 3.0},
      {3.0, ZoomChange::in, 3.0},
      {1.0, ZoomChange::out, 0.9},
      {0.9, ZoomChange::out, 0.8},
      {0.67, ZoomChange::out, 0.5},
      {0.5, ZoomChange::out, 0.5},
      // A level between the steps, as a hand-edited file may hold, goes to the nearest step that way.
      {1.17, ZoomChange::in, 1.25},
      {1.17, ZoomChange::out, 1.1},
      // The web view may hand back a level a hair off its step.
      {1.1000000001, ZoomChange::in, 1.25},
      {1.0999999999, ZoomChange::out, 1.0},
      {2.0, ZoomChange::reset, 1.0},
      {0.5, ZoomChange::reset, 1.0},
      {1.0, ZoomChange::reset, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(changed_zoom(c.level, c.change), c.expected)
        << "from " << c.level << " change " << static_cast<int>(c.change);
  }
}

TEST(ChangedZoom, ReachesEveryStepFromEitherEnd) {
  std::vector<double> up{min_zoom};
  while (up.back() < max_zoom) up.push_back(changed_zoom(up.back(), ZoomChange::in));
  std::vector<double> down{max_zoom};
  while (down.back() > min_zoom) down.push_back(changed_zoom(down.back(), ZoomChange::out));
  EXPECT_EQ(up, (std::vector{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}));
  EXPECT_EQ(down, std::vector(up.rbegin(), up.rend()));
}

}  // namespace
}  // namespace velumark
