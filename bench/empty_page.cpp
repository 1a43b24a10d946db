// The floor for the application's memory and start-up: one window of a given size showing an empty page
// in a plain web view. Prints "loaded <epoch ms>" once the page finished loading, then stays until killed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

std::optional<int> positive(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::cout << "loaded " << std::chrono::duration_cast<std::chrono::milliseconds>(now).count() << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  const auto width = argc == 3 ? positive(argv[1]) : std::nullopt;
  const auto height = argc == 3 ? positive(argv[2]) : std::nullopt;
  if (!width || !height) {
    std::cerr << "usage: " << argv[0] << " <width> <height>\n";
    return 2;
  }
  gtk_init(nullptr, nullptr);
  // The window owns the view once it holds it; our reference keeps the window until main returns.
  const std::unique_ptr<GtkWidget, ObjectUnref> window(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
  gtk_window_set_title(GTK_WINDOW(window.get()), "Empty page");
  gtk_window_set_default_size(GTK_WINDOW(window.get()), *width, *height);
  g_signal_connect(window.get(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* const view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), nullptr);
  gtk_container_add(GTK_CONTAINER(window.get()), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<html><body></body></html>", nullptr);
  gtk_widget_show_all(window.get());
  gtk_main();
  return 0;
}
