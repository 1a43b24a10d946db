#include "shell/zoom_steps.hpp"

#include <algorithm>
#include <array>

namespace velumark {
namespace {

constexpr std::array steps{min_zoom, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, max_zoom};
// A level read back from the web view or the settings file may be off its step by rounding.
constexpr double tolerance = 1e-6;

double step_above(double level) {
  const auto found = std::ranges::find_if(steps, [level](double step) { return step > level + tolerance; });
  return found == steps.end() ? steps.back() : *found;
}

double step_below(double level) {
  const auto found =
      std::find_if(steps.rbegin(), steps.rend(), [level](double step) { return step < level - tolerance; });
  return found == steps.rend() ? steps.front() : *found;
}

}  // namespace

double changed_zoom(double level, ZoomChange change) {
  switch (change) {
    case ZoomChange::in:
      return step_above(level);
    case ZoomChange::out:
      return step_below(level);
    case ZoomChange::reset:
      break;
  }
  return 1.0;
}

}  // namespace velumark
