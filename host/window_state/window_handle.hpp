#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/result.hpp"

namespace velumark {

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const PhysicalPosition&) const = default;
};

/// A rectangle of the screen in physical pixels, screen coordinates.
struct ScreenArea {
  PhysicalPosition position;
  PhysicalSize size;
};

/// A monitor's rectangle, and the area of it left to windows (less panels and docks).
struct MonitorArea {
  PhysicalPosition position;
  PhysicalSize size;
  ScreenArea work_area;
};

/// One live window as the window-state service sees it; every size and position is in physical
/// pixels, so the platform converts with the window's scale factor. Called on the main thread only.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;

  [[nodiscard]] virtual std::string label() const = 0;
  [[nodiscard]] virtual Result<PhysicalSize> inner_size() const = 0;
  [[nodiscard]] virtual Result<PhysicalPosition> outer_position() const = 0;
  [[nodiscard]] virtual Result<bool> is_maximized() const = 0;
  [[nodiscard]] virtual Result<bool> is_minimized() const = 0;
  [[nodiscard]] virtual Result<bool> is_visible() const = 0;
  [[nodiscard]] virtual Result<bool> is_decorated() const = 0;
  [[nodiscard]] virtual Result<bool> is_resizable() const = 0;
  [[nodiscard]] virtual Result<bool> is_fullscreen() const = 0;
  /// The attached monitors, the primary one first.
  [[nodiscard]] virtual Result<std::vector<MonitorArea>> monitors() const = 0;
  /// The smallest inner size the window takes.
  [[nodiscard]] virtual Result<PhysicalSize> minimum_size() const = 0;

  virtual Result<std::monostate> set_decorations(bool decorated) = 0;
  virtual Result<std::monostate> set_outer_position(PhysicalPosition position) = 0;
  virtual Result<std::monostate> set_inner_size(PhysicalSize size) = 0;
  virtual Result<std::monostate> maximize() = 0;
  virtual Result<std::monostate> set_fullscreen(bool fullscreen) = 0;
  virtual Result<std::monostate> show() = 0;
  virtual Result<std::monostate> focus() = 0;

  /// Calls `done` once the window has carried out the commands given so far and delivered their
  /// moves and resizes, which a platform may do later, from its event loop; or after a bound when it
  /// never reports. The window may drop `done` uncalled when it closes first.
  virtual void after_pending_changes(std::function<void()> done) = 0;
};

}  // namespace velumark
