// The floor for the application's memory and start-up: one window of a given size showing an empty page
// in a plain web view. Prints "loaded <epoch ms>" once the page finished loading, then stays until killed or
// closed. Given --automation first, it lets WebKitWebDriver, which starts it, run the page, as the application's
// test flavour does, so that both can be started and timed the same way.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// One word, so that the page has a first contentful paint to time, as the application's pages do.
constexpr const char* page = "<html><body><p>Empty page</p></body></html>";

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

// The driver asks for a view to run; the page's own is the only one.
WebKitWebView* create_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view), view);
}

// The driver ends its session by closing the view; the window goes with it, and so does the program.
void close_requested(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

int main(int argc, char** argv) {
  const bool automated = argc > 1 && std::string_view(argv[1]) == "--automation";
  const int first = automated ? 2 : 1;
  const auto width = argc == first + 2 ? positive(argv[first]) : std::nullopt;
  const auto height = argc == first + 2 ? positive(argv[first + 1]) : std::nullopt;
  if (!width || !height) {
    std::cerr << "usage: " << argv[0] << " [--automation] <width> <height>\n";
    return 2;
  }
  gtk_init(nullptr, nullptr);
  // The window owns the view once it holds it; our reference keeps the window until main returns.
  const std::unique_ptr<GtkWidget, ObjectUnref> window(
      GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
  gtk_window_set_title(GTK_WINDOW(window.get()), "Empty page");
  gtk_window_set_default_size(GTK_WINDOW(window.get()), *width, *height);
  g_signal_connect(window.get(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* const view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "is-controlled-by-automation", automated, nullptr));
  if (automated) {
    WebKitWebContext* const context = webkit_web_view_get_context(WEBKIT_WEB_VIEW(view));
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), view);
    g_signal_connect(view, "close", G_CALLBACK(close_requested), window.get());
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), nullptr);
  gtk_container_add(GTK_CONTAINER(window.get()), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, nullptr);
  gtk_widget_show_all(window.get());
  gtk_main();
  return 0;
}
