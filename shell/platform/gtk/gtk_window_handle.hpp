#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "host/window_state/window_handle.hpp"

namespace velumark::platform::gtk {

/// A GTK window as the host services see it: sizes and positions in physical pixels.
/// Valid while the window lives; the shell drops it when the window is destroyed.
std::shared_ptr<WindowHandle> make_window_handle(GtkWindow* window, std::string label);

}  // namespace velumark::platform::gtk
