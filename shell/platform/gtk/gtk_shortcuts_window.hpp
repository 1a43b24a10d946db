#pragma once

#include <gtk/gtk.h>

namespace velumark::platform::gtk {

/// Shows the window that lists every keyboard shortcut, over `parent`; the user closes it.
void show_shortcuts_window(GtkWindow* parent);

}  // namespace velumark::platform::gtk
