#include "shell/platform/gtk/gtk_date_picker.hpp"

#include <gtk/gtk.h>

#include <initializer_list>
#include <string>

#include "core/main_thread.hpp"
#include "shell/platform/gtk/gtk_page_script.hpp"

namespace velumark::platform::gtk {
namespace {

constexpr const char* followed_key = "velumark-date-picker";

void tell_page(WebKitWebView* view, const char* event) {
  // A picker open while the window closes goes with the view.
  if (gtk_widget_in_destruction(GTK_WIDGET(view))) return;
  run_script(view, std::string("window.dispatchEvent(new Event(\"") + event + "\"));");
}

// The theme's own dark variant, so the picker keeps the look of the desktop's theme.
GtkCssProvider* dark_theme() {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
  GtkCssProvider* dark = gtk_css_provider_get_named(name != nullptr ? name : "Adwaita", "dark");
  g_free(name);
  return dark;
}

// A provider given to one widget styles that widget alone, so the popover and its calendar each take it.
void draw_dark(GtkWidget* popover, GtkWidget* calendar) {
  GtkCssProvider* dark = dark_theme();
  if (dark == nullptr) return;
  for (GtkWidget* widget : {popover, calendar}) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(dark),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
}

// WebKitGTK's picker: a popover on the view holding a calendar, destroyed when it closes.
gboolean on_map(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
  assert_main_thread();
  auto* view = static_cast<WebKitWebView*>(data);
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
  if (!GTK_IS_POPOVER(widget) || gtk_popover_get_relative_to(GTK_POPOVER(widget)) != GTK_WIDGET(view)) return TRUE;
  GtkWidget* calendar = gtk_bin_get_child(GTK_BIN(widget));
  if (!GTK_IS_CALENDAR(calendar) || g_object_get_data(G_OBJECT(widget), followed_key) != nullptr) return TRUE;
  g_object_set_data(G_OBJECT(widget), followed_key, view);
  draw_dark(widget, calendar);
  tell_page(view, "velumark-date-picker-open");
  g_signal_connect_object(widget, "destroy",
                          G_CALLBACK(+[](WebKitWebView* shown) { tell_page(shown, "velumark-date-picker-closed"); }),
                          view, G_CONNECT_SWAPPED);
  return TRUE;
}

}  // namespace

void follow_date_pickers(WebKitWebView* view) {
  const guint map = g_signal_lookup("map", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(map, 0, on_map, view, nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer id) {
                     g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), GPOINTER_TO_SIZE(id));
                   }),
                   GSIZE_TO_POINTER(hook));
}

}  // namespace velumark::platform::gtk
