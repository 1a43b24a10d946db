#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "host/window_state/window_handle.hpp"

namespace velumark::platform::gtk {

/// A size in GTK's application pixels, which the window's scale factor turns into physical ones.
struct LogicalSize {
  int width = 0;
  int height = 0;
};

/// A GTK window as the host services see it: sizes and positions in physical pixels. `minimum` is
/// the smallest size the window's geometry hints allow. Valid while the window lives; the shell
/// drops it when the window is destroyed.
std::shared_ptr<WindowHandle> make_window_handle(GtkWindow* window, std::string label, LogicalSize minimum);

}  // namespace velumark::platform::gtk
