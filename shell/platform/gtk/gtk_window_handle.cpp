/*
 * Lets the host services read and change a GTK window in physical pixels, while GTK itself counts
 * in application pixels. Getters ask GTK afresh and multiply by the scale factor; setters divide
 * by it. Position, size, maximize and fullscreen requests are also reported to `pending_`, on
 * which `after_pending_changes` waits, because the window manager carries them out later. The
 * handle holds the window as a bare pointer and takes no reference.
 */
#include "shell/platform/gtk/gtk_window_handle.hpp"

#include "core/main_thread.hpp"
#include "shell/platform/gtk/gtk_pending_changes.hpp"

namespace velumark::platform::gtk {
namespace {

using Done = Result<std::monostate>;

class GtkWindowHandle final : public WindowHandle {
 public:
  GtkWindowHandle(GtkWindow* window, std::string label, LogicalSize minimum)
      : window_(window), label_(std::move(label)), minimum_(minimum), pending_(window) {}

  [[nodiscard]] std::string label() const override { return label_; }

  // This is the size `gtk_window_resize` takes, so it pairs with `set_inner_size`. At scale 2, a
  // window of 800 by 600 reads as 1600 by 1200.
  [[nodiscard]] Result<PhysicalSize> inner_size() const override {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_, &width, &height);
    return PhysicalSize{to_physical(width), to_physical(height)};
  }

  // Coordinates may be negative, so they are not clamped as sizes are: x = -100 at scale 2 gives
  // -200.
  [[nodiscard]] Result<PhysicalPosition> outer_position() const override {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window_, &x, &y);
    return PhysicalPosition{x * scale(), y * scale()};
  }

  [[nodiscard]] Result<bool> is_maximized() const override { return gtk_window_is_maximized(window_) != FALSE; }
  [[nodiscard]] Result<bool> is_minimized() const override { return has_state(GDK_WINDOW_STATE_ICONIFIED); }
  [[nodiscard]] Result<bool> is_visible() const override { return gtk_widget_get_visible(widget()) != FALSE; }
  [[nodiscard]] Result<bool> is_decorated() const override { return gtk_window_get_decorated(window_) != FALSE; }
  [[nodiscard]] Result<bool> is_resizable() const override { return gtk_window_get_resizable(window_) != FALSE; }
  [[nodiscard]] Result<bool> is_fullscreen() const override { return has_state(GDK_WINDOW_STATE_FULLSCREEN); }

  // The primary monitor comes first, then the others in the display's order: A, B, C with B
  // primary gives B, A, C. Without a primary the pointer is null, no monitor equals it, and the
  // loop adds them all.
  [[nodiscard]] Result<std::vector<MonitorArea>> monitors() const override {
    GdkDisplay* display = gtk_widget_get_display(widget());
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    std::vector<MonitorArea> areas;
    if (primary != nullptr) areas.push_back(monitor_area(primary));
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      if (monitor != primary) areas.push_back(monitor_area(monitor));
    }
    return areas;
  }

  [[nodiscard]] Result<PhysicalSize> minimum_size() const override {
    return PhysicalSize{to_physical(minimum_.width), to_physical(minimum_.height)};
  }

  Done set_decorations(bool decorated) override {
    gtk_window_set_decorated(window_, decorated);
    return std::monostate{};
  }

  Done set_outer_position(PhysicalPosition position) override {
    gtk_window_move(window_, position.x / scale(), position.y / scale());
    // The tracker gets the same application pixels as GTK, not the physical ones.
    pending_.asked_position(position.x / scale(), position.y / scale());
    return std::monostate{};
  }

  Done set_inner_size(PhysicalSize size) override {
    // The cast comes before the division so that it is done in int, which GTK takes. A width of
    // 1601 at scale 2 becomes 800.
    const int width = static_cast<int>(size.width) / scale();
    const int height = static_cast<int>(size.height) / scale();
    gtk_window_resize(window_, width, height);
    pending_.asked_size(width, height);
    return std::monostate{};
  }

  Done maximize() override {
    gtk_window_maximize(window_);
    pending_.asked_maximize();
    return std::monostate{};
  }

  Done set_fullscreen(bool fullscreen) override {
    pending_.asked_fullscreen(fullscreen);
    if (fullscreen) {
      gtk_window_fullscreen(window_);
    } else {
      gtk_window_unfullscreen(window_);
    }
    return std::monostate{};
  }

  Done show() override {
    // GTK 3 widgets start hidden, so the window's children have to be shown along with it.
    gtk_widget_show_all(widget());
    return std::monostate{};
  }

  Done focus() override {
    gtk_window_present(window_);
    return std::monostate{};
  }

  // Decorations, showing and focusing report nothing to `pending_`, so this does not wait for
  // them.
  void after_pending_changes(std::function<void()> done) override { pending_.wait(std::move(done)); }

 private:
  [[nodiscard]] GtkWidget* widget() const { return GTK_WIDGET(window_); }
  [[nodiscard]] int scale() const { return gtk_widget_get_scale_factor(widget()); }
  [[nodiscard]] std::uint32_t to_physical(int logical) const {
    // Clamped before the cast, since a negative number would wrap to a huge unsigned one.
    return static_cast<std::uint32_t>(std::max(0, logical * scale()));
  }

  // Takes the factor as an argument because each monitor has its own, which may differ from the
  // window's. With factor 2, an area at (0, 27) of 1920 by 1053 becomes (0, 54) and 3840 by 2106.
  static ScreenArea physical(const GdkRectangle& area, int factor) {
    return {{area.x * factor, area.y * factor},
            {static_cast<std::uint32_t>(std::max(0, area.width * factor)),
             static_cast<std::uint32_t>(std::max(0, area.height * factor))}};
  }

  static MonitorArea monitor_area(GdkMonitor* monitor) {
    const int factor = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    GdkRectangle work_area;
    gdk_monitor_get_workarea(monitor, &work_area);
    const ScreenArea whole = physical(geometry, factor);
    return {whole.position, whole.size, physical(work_area, factor)};
  }

  // The state belongs to the GDK window, which exists only once the widget is realized; before
  // that every state reads as false. Several flags can be set at once, hence the mask.
  [[nodiscard]] bool has_state(GdkWindowState state) const {
    GdkWindow* surface = gtk_widget_get_window(widget());
    return surface != nullptr && (gdk_window_get_state(surface) & state) != 0;
  }

  GtkWindow* window_;
  std::string label_;
  LogicalSize minimum_;
  PendingChanges pending_;
};

}  // namespace

std::shared_ptr<WindowHandle> make_window_handle(GtkWindow* window, std::string label, LogicalSize minimum) {
  assert_main_thread();
  return std::make_shared<GtkWindowHandle>(window, std::move(label), minimum);
}

}  // namespace velumark::platform::gtk
