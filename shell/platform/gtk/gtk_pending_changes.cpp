/*
 * Holds callbacks back until a window shows the state asked of it. wait queues a callback and
 * starts listening; each window event schedules one idle check, and settle runs the callbacks when
 * that check succeeds or the time bound expires. All of this happens on the GTK main loop, and the
 * requests must be recorded before waiting, since settling clears them.
 */
#include "shell/platform/gtk/gtk_pending_changes.hpp"

#include <utility>

namespace velumark::platform::gtk {
namespace {

// A window the window manager keeps from where it was asked to be (or that is never mapped) still
// ends the wait.
constexpr guint bound_ms = 2000;

PendingChanges& as_waiter(gpointer self) { return *static_cast<PendingChanges*>(self); }

}  // namespace

// The weak pointer turns window_ null when the window goes first, which the other methods check
// for.
PendingChanges::PendingChanges(GtkWindow* window) : window_(GTK_WIDGET(window)) {
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
}

PendingChanges::~PendingChanges() {
  stop();
  if (window_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
}

// A nonzero bound_ means a wait is under way; later callbacks join it and share its original time
// limit.
void PendingChanges::wait(std::function<void()> done) {
  waiting_.push_back(std::move(done));
  if (bound_ == 0) start();
}

void PendingChanges::start() {
  // With the window gone there is nothing to wait for, so the callback runs before wait returns.
  if (window_ == nullptr) return settle();
  const auto on_event = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
    as_waiter(self).heard();
    return FALSE;
  };
  for (const char* signal : {"map-event", "configure-event", "window-state-event"}) {
    handlers_.push_back(g_signal_connect(window_, signal, G_CALLBACK(on_event), this));
  }
  bound_ = g_timeout_add(
      bound_ms,
      +[](gpointer self) -> gboolean {
        // Cleared first, so that stop doesn't remove the source that is running now; the return
        // value removes it.
        as_waiter(self).bound_ = 0;
        as_waiter(self).settle();
        return G_SOURCE_REMOVE;
      },
      this);
  // A window that already fits may send no further event, so one check is scheduled right away.
  heard();
}

// Looks from an idle, which runs once the events already queued (the rest of the window manager's
// answer) have been handed out and GTK has taken in the new geometry.
void PendingChanges::heard() {
  // A burst of events shares one pending check.
  if (idle_ != 0) return;
  idle_ = g_idle_add(
      +[](gpointer self) -> gboolean {
        auto& waiter = as_waiter(self);
        waiter.idle_ = 0;
        if (waiter.shows_what_was_asked()) waiter.settle();
        return G_SOURCE_REMOVE;
      },
      this);
}

bool PendingChanges::shows_what_was_asked() const {
  GdkWindow* surface = window_ != nullptr ? gtk_widget_get_window(window_) : nullptr;
  if (surface == nullptr || !gdk_window_is_viewable(surface)) return false;
  // Maximized or full screen overrides place and size: after asking for 800 by 600 and maximize,
  // only the maximized state counts.
  if (maximize_ || fullscreen_) {
    return (!maximize_ || has_state(GDK_WINDOW_STATE_MAXIMIZED)) &&
           (!fullscreen_ || has_state(GDK_WINDOW_STATE_FULLSCREEN));
  }
  Pair position{};
  gtk_window_get_position(GTK_WINDOW(window_), &position.a, &position.b);
  Pair size{};
  gtk_window_get_size(GTK_WINDOW(window_), &size.a, &size.b);
  return (!position_ || *position_ == position) && (!size_ || *size_ == size);
}

bool PendingChanges::has_state(GdkWindowState state) const {
  return (gdk_window_get_state(gtk_widget_get_window(window_)) & state) != 0;
}

// Clears all state before calling out, so a callback may record new requests and wait again.
void PendingChanges::settle() {
  auto done = std::exchange(waiting_, {});
  stop();
  position_.reset();
  size_.reset();
  maximize_ = false;
  fullscreen_ = false;
  for (auto& call : done) call();
}

// Leaves waiting_ untouched, which is why destruction drops callbacks uncalled.
void PendingChanges::stop() {
  if (window_ != nullptr) {
    for (const gulong handler : handlers_) g_signal_handler_disconnect(window_, handler);
  }
  handlers_.clear();
  for (guint* source : {&idle_, &bound_}) {
    if (*source != 0) g_source_remove(std::exchange(*source, 0));
  }
}

}  // namespace velumark::platform::gtk
