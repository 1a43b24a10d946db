#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/platform/gtk/gtk_automation.hpp"
#include "shell/platform/gtk/gtk_menu.hpp"
#include "shell/platform/gtk/gtk_object.hpp"
#include "shell/platform/gtk/gtk_web_view.hpp"
#include "shell/platform/window_shell.hpp"

namespace velumark::platform {
namespace gtk {
namespace {

std::string in_folder(const char* base, const std::string& name) {
  gchar* joined = g_build_filename(base, name.c_str(), nullptr);
  std::string path(joined);
  g_free(joined);
  return path;
}

GdkPixbuf* load_icon(const std::vector<std::uint8_t>& png) {
  const Owned<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  if (!gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return nullptr;
  }
  GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return icon != nullptr ? GDK_PIXBUF(g_object_ref(icon)) : nullptr;
}

class GtkWindowShell final : public WindowShell {
 public:
  explicit GtkWindowShell(std::string identifier) : identifier_(std::move(identifier)) {}

  [[nodiscard]] UserDirs user_dirs() const override {
    return UserDirs{
        .home = g_get_home_dir(),
        .data = in_folder(g_get_user_data_dir(), identifier_),
        .config = in_folder(g_get_user_config_dir(), identifier_),
    };
  }

  Result<int> run(const WindowOptions& main_window, const MenuInfo& menu, SchemeHandler handler) override {
    // GTK reads no command line of ours: arguments (a driver may add some) never reach it.
    if (!gtk_init_check(nullptr, nullptr)) return Failure{"cannot open the display"};
    handler_ = std::move(handler);
    window_ = &main_window;
    menu_.info = menu;
    const Owned<GtkApplication> app(gtk_application_new(identifier_.c_str(), G_APPLICATION_NON_UNIQUE));
    g_signal_connect(app.get(), "startup", G_CALLBACK(+[](GApplication* a, gpointer self) {
                       static_cast<GtkWindowShell*>(self)->startup(GTK_APPLICATION(a));
                     }),
                     this);
    g_signal_connect(app.get(), "activate", G_CALLBACK(+[](GApplication* a, gpointer self) {
                       static_cast<GtkWindowShell*>(self)->activate(GTK_APPLICATION(a));
                     }),
                     this);
    return g_application_run(G_APPLICATION(app.get()), 0, nullptr);
  }

  void post_to_main(std::function<void()> task) override {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        owned.release(), +[](gpointer data) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)); });
  }

 private:
  void startup(GtkApplication* app) {
    install_default_menu(app, menu_);
    const UserDirs dirs = user_dirs();
    const WebStorageDirs storage{in_folder(dirs.data.c_str(), "webview"),
                                 in_folder(in_folder(g_get_user_cache_dir(), identifier_).c_str(), "webview")};
    context_.reset(make_web_context(storage, &handler_));
  }

  void activate(GtkApplication* app) {
    if (gtk_application_get_windows(app) != nullptr) return;
    const WindowOptions& options = *window_;
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
    GdkGeometry limits{};
    limits.min_width = options.min_width;
    limits.min_height = options.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    if (GdkPixbuf* icon = load_icon(options.icon_png)) {
      gtk_window_set_icon(GTK_WINDOW(window), icon);
      g_object_unref(icon);
    }
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
    GtkWidget* view = make_web_view(context_.get(), options.label, options.bridge_script);
    menu_.view = view;
    set_automation_view(WEBKIT_WEB_VIEW(view));
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.start_url.c_str());
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
  }

  std::string identifier_;
  SchemeHandler handler_;
  const WindowOptions* window_ = nullptr;
  MenuTarget menu_;
  Owned<WebKitWebContext> context_;
};

}  // namespace
}  // namespace gtk

std::unique_ptr<WindowShell> make_window_shell(const std::string& identifier) {
  return std::make_unique<gtk::GtkWindowShell>(identifier);
}

}  // namespace velumark::platform
