#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <vector>

namespace velumark::platform::gtk {

/// Tells when a window has carried out what it was asked: X applies a move, a resize or a maximize
/// of a new window only when it maps, and the window manager answers with configure and state
/// events later, from the event loop. The window has settled once it is mapped and shows every
/// change asked of it (maximized or full screen, else at the asked place and size), and the events
/// already queued have been handled; a bound ends the wait for a window that never gets there.
class PendingChanges {
 public:
  explicit PendingChanges(GtkWindow* window);
  ~PendingChanges();
  PendingChanges(const PendingChanges&) = delete;
  PendingChanges& operator=(const PendingChanges&) = delete;

  /// What the window was asked, in logical pixels.
  void asked_position(int x, int y) { position_ = {x, y}; }
  void asked_size(int width, int height) { size_ = {width, height}; }
  void asked_maximize() { maximize_ = true; }
  void asked_fullscreen(bool fullscreen) { fullscreen_ = fullscreen; }

  /// Calls `done` once the window settled; dropped uncalled if this goes first.
  void wait(std::function<void()> done);

 private:
  struct Pair {
    int a;
    int b;
    bool operator==(const Pair&) const = default;
  };

  void start();
  void heard();
  [[nodiscard]] bool shows_what_was_asked() const;
  [[nodiscard]] bool has_state(GdkWindowState state) const;
  void settle();
  void stop();

  GtkWidget* window_;  // cleared by GObject when the window is finalized
  std::optional<Pair> position_;
  std::optional<Pair> size_;
  bool maximize_ = false;
  bool fullscreen_ = false;
  std::vector<std::function<void()>> waiting_;
  std::vector<gulong> handlers_;
  guint idle_ = 0;
  guint bound_ = 0;
};

}  // namespace velumark::platform::gtk
