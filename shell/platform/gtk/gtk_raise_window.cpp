#include "shell/platform/gtk/gtk_raise_window.hpp"

#include <gdk/gdkx.h>

namespace velumark::platform::gtk {

void raise_window(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // No event of ours asked for it, so X window managers would take the last input time as the request's and may
  // refuse to move the focus; the server's time now is when the other start asked.
  if (surface != nullptr && GDK_IS_X11_WINDOW(surface)) {
    gtk_window_present_with_time(window, gdk_x11_get_server_time(surface));
  } else {
    gtk_window_present(window);
  }
}

}  // namespace velumark::platform::gtk
