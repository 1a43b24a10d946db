/*
 * Stands in for a platform window, so window-state code can be tested without a screen. Queries
 * answer from plain public fields that a test sets directly. Commands go through one helper that
 * checks for a requested failure, logs the command and then changes the field. Moves and resizes
 * also call their hooks before the command returns, so code under test can be re-entered in the
 * middle of its own call.
 */
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/window_state/window_handle.hpp"

namespace velumark {

/// A window for tests: live state to answer queries, a log of the commands it was given, queries
/// or commands made to fail by name, and hooks that report moves and resizes as they happen,
/// the way a platform may emit its events from inside a command.
class FakeWindowHandle : public WindowHandle {
 public:
  explicit FakeWindowHandle(std::string label = "main") : label_(std::move(label)) {}

  PhysicalSize size{1200, 800};
  PhysicalPosition position{40, 30};
  bool maximized = false;
  bool minimized = false;
  bool visible = false;
  bool decorated = true;
  bool resizable = true;
  bool fullscreen = false;
  // One monitor at the origin whose work area is the whole screen, so by default nothing is
  // reserved for a taskbar.
  std::vector<MonitorArea> monitor_areas{{{0, 0}, {1920, 1080}, {{0, 0}, {1920, 1080}}}};
  PhysicalSize minimum{600, 400};
  // Holds query names such as "is_maximized" and the first word of commands such as "maximize" or
  // "size". The two sets of names differ, so reading a value can fail while setting it works. The
  // transparent comparison allows lookup by string_view.
  std::set<std::string, std::less<>> failing;
  // Successful commands in call order, with their arguments, such as "size 1200x800" or
  // "decorations false".
  std::vector<std::string> commands;
  std::function<void(PhysicalPosition)> on_moved;
  std::function<void(PhysicalSize)> on_resized;
  /// Set, the window reports its changes later, as a platform's event loop does: each wait for
  /// them stays in `waiting` until the test calls or drops it.
  bool reports_late = false;
  std::vector<std::function<void()>> waiting;

  [[nodiscard]] std::string label() const override { return label_; }
  [[nodiscard]] Result<PhysicalSize> inner_size() const override { return answer("inner_size", size); }
  [[nodiscard]] Result<PhysicalPosition> outer_position() const override { return answer("outer_position", position); }
  [[nodiscard]] Result<bool> is_maximized() const override { return answer("is_maximized", maximized); }
  [[nodiscard]] Result<bool> is_minimized() const override { return answer("is_minimized", minimized); }
  [[nodiscard]] Result<bool> is_visible() const override { return answer("is_visible", visible); }
  [[nodiscard]] Result<bool> is_decorated() const override { return answer("is_decorated", decorated); }
  [[nodiscard]] Result<bool> is_resizable() const override { return answer("is_resizable", resizable); }
  [[nodiscard]] Result<bool> is_fullscreen() const override { return answer("is_fullscreen", fullscreen); }
  [[nodiscard]] Result<std::vector<MonitorArea>> monitors() const override { return answer("monitors", monitor_areas); }
  [[nodiscard]] Result<PhysicalSize> minimum_size() const override { return answer("minimum_size", minimum); }

  Result<std::monostate> set_decorations(bool value) override {
    return command("decorations " + word(value), [&] { decorated = value; });
  }
  Result<std::monostate> set_outer_position(PhysicalPosition value) override {
    // The field is set before the hook runs, so a hook that queries the window sees the new
    // position.
    return command("position " + std::to_string(value.x) + "," + std::to_string(value.y), [&] {
      position = value;
      if (on_moved) on_moved(value);
    });
  }
  Result<std::monostate> set_inner_size(PhysicalSize value) override {
    return command("size " + std::to_string(value.width) + "x" + std::to_string(value.height), [&] {
      size = value;
      if (on_resized) on_resized(value);
    });
  }
  Result<std::monostate> maximize() override {
    // Only the flag changes: size and position stay as they were and no hook runs. A test that
    // needs the maximized geometry sets it itself.
    return command("maximize", [&] { maximized = true; });
  }
  Result<std::monostate> set_fullscreen(bool value) override {
    return command("fullscreen " + word(value), [&] { fullscreen = value; });
  }
  Result<std::monostate> show() override {
    return command("show", [&] { visible = true; });
  }
  Result<std::monostate> focus() override {
    return command("focus", [] {});
  }
  void after_pending_changes(std::function<void()> done) override {
    // Only this wait is delayed; commands still change the fields and call the hooks at once.
    // Otherwise the callback runs before this method returns.
    if (reports_late) {
      waiting.push_back(std::move(done));
    } else {
      done();
    }
  }

 private:
  static std::string word(bool value) { return value ? "true" : "false"; }

  template <typename T>
  Result<T> answer(std::string_view query, T value) const {
    if (failing.contains(query)) return Failure{std::string(query) + " failed"};
    return value;
  }

  template <typename Change>
  Result<std::monostate> command(const std::string& entry, Change change) {
    // The part before the first space: "position 40,30" gives "position". An entry without a
    // space, such as "show", is taken whole, because substr accepts npos as a length.
    const std::string name = entry.substr(0, entry.find(' '));
    // A failing command returns before the log and the change, so it leaves no entry, no new state
    // and no hook call.
    if (failing.contains(name)) return Failure{name + " failed"};
    // Logged before the change, so commands that a hook issues come after the one that triggered
    // it.
    commands.push_back(entry);
    change();
    return std::monostate{};
  }

  std::string label_;
};

}  // namespace velumark
