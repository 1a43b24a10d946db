#pragma once

#include <gtk/gtk.h>

namespace velumark::platform::gtk {

/// Brings `window` to the front with the focus, out of a minimized state, at the request of another process.
void raise_window(GtkWindow* window);

}  // namespace velumark::platform::gtk
