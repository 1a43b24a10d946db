#pragma once

namespace velumark {

/// How a zoom key or menu item changes the page's zoom.
enum class ZoomChange { in, out, reset };

/// The page's zoom factors at either end of the steps.
inline constexpr double min_zoom = 0.5;
inline constexpr double max_zoom = 3.0;

/// The zoom factor after `change` from `level`: the next of the usual browser steps (50 % to 300 %) above or
/// below it, staying at the last step at either end; 1 for a reset.
double changed_zoom(double level, ZoomChange change);

}  // namespace velumark
