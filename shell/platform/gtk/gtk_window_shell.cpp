/*
 * Runs the application's event loop around one main window with a web view, and passes what
 * happens to that window on to the application's callbacks. `run` stores its arguments in members
 * and enters the loop; from there GTK's signals drive the rest. "startup" makes the web context
 * and the menu, "activate" makes the window and loads the page, and "shutdown" reports the exit.
 * Quitting from the menu and closing the window both go through `save_page_then_run`, so the page
 * can save first. The members are shared by these handlers without locks, which is why they assert
 * the main thread.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/main_thread.hpp"
#include "shell/platform/gtk/gtk_automation.hpp"
#include "shell/platform/gtk/gtk_before_quit.hpp"
#include "shell/platform/gtk/gtk_event_sink.hpp"
#include "shell/platform/gtk/gtk_folder_picker.hpp"
#include "shell/platform/gtk/gtk_main_thread.hpp"
#include "shell/platform/gtk/gtk_menu.hpp"
#include "shell/platform/gtk/gtk_object.hpp"
#include "shell/platform/gtk/gtk_raise_window.hpp"
#include "shell/platform/gtk/gtk_script_dialog.hpp"
#include "shell/platform/gtk/gtk_spell_checking.hpp"
#include "shell/platform/gtk/gtk_user_dirs.hpp"
#include "shell/platform/gtk/gtk_web_view.hpp"
#include "shell/platform/gtk/gtk_window_handle.hpp"
#include "shell/platform/window_shell.hpp"

namespace velumark::platform {
namespace gtk {
namespace {

// GLib allocates the joined path, so it is copied into a string and freed here.
std::string in_folder(const std::string& base, const std::string& name) {
  gchar* joined = g_build_filename(base.c_str(), name.c_str(), nullptr);
  std::string path(joined);
  g_free(joined);
  return path;
}

// Returns null when the data does not decode, and the window then goes without this icon. The
// loader must be closed before its image is complete.
GdkPixbuf* load_icon(const std::vector<std::uint8_t>& png) {
  const Owned<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  if (!gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return nullptr;
  }
  GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // The loader owns the image and goes away on return, so the caller gets a reference of its own
  // to release.
  return icon != nullptr ? GDK_PIXBUF(g_object_ref(icon)) : nullptr;
}

// Callers put a `+` before their lambdas to turn them into plain function pointers, which
// `G_CALLBACK` can cast. They capture nothing, so the shell travels as `self`, the last argument
// of each signal.
template <typename Method>
void connect(gpointer instance, const char* signal, Method method, gpointer self) {
  g_signal_connect(instance, signal, G_CALLBACK(method), self);
}

class GtkWindowShell final : public WindowShell {
 public:
  explicit GtkWindowShell(std::string identifier) : identifier_(std::move(identifier)) {}

  [[nodiscard]] UserDirs user_dirs() const override { return read_user_dirs(identifier_); }
  FolderPicker& folder_picker() override { return picker_; }
  EventSink& event_sink() override { return sink_; }

  Result<int> run(const WindowOptions& main_window, const MenuInfo& menu, SchemeHandler handler, WindowEvents events,
                  std::function<void()> on_exit) override {
    // GTK reads no command line of ours: arguments (a driver may add some) never reach it.
    if (!gtk_init_check(nullptr, nullptr)) return Failure{"cannot open the display"};
    // All of this must be in place before `g_application_run`, which emits "startup" and
    // "activate" from inside the call.
    handler_ = std::move(handler);
    events_ = std::move(events);
    on_exit_ = std::move(on_exit);
    // Keeping the address is enough: `run` blocks until the loop ended, and the caller's options
    // live at least that long.
    window_options_ = &main_window;
    menu_.info = menu;
    menu_.spell_checking = main_window.view.spell_checking;
    // Read from `events_`, because `events` has been moved from by now.
    menu_.zoomed = events_.zoomed;
    menu_.spell_checking_set = events_.spell_checking_set;
    menu_.spelling_languages.dictionaries = main_window.dictionaries;
    menu_.spelling_languages.chosen_set = events_.spelling_languages_set;
    // Non-unique means each launch runs its own instance instead of activating one already
    // running.
    const Owned<GtkApplication> app(gtk_application_new(identifier_.c_str(), G_APPLICATION_NON_UNIQUE));
    connect(
        app.get(), "startup", +[](GtkApplication* a, gpointer self) { as_shell(self).startup(a); }, this);
    connect(
        app.get(), "activate", +[](GtkApplication* a, gpointer self) { as_shell(self).activate(a); }, this);
    // "shutdown" comes after the loop ended and before GTK takes the windows down.
    connect(
        app.get(), "shutdown", +[](GtkApplication*, gpointer self) { as_shell(self).shutdown(); }, this);
    // Blocks until the loop ends; the exit status becomes the result's value.
    return g_application_run(G_APPLICATION(app.get()), 0, nullptr);
  }

  void post_to_main(std::function<void()> task) override { run_on_main(std::move(task)); }

  void offer_page_actions(PageActions actions) override {
    assert_main_thread();
    // `app_` is set only between "startup" and "shutdown", so calls outside that span do nothing.
    // The `gtk::` is needed, since the bare name would find this method.
    if (app_ != nullptr) gtk::offer_page_actions(app_, actions);
  }

  void raise_main_window() override {
    assert_main_thread();
    if (main_window_ != nullptr) raise_window(main_window_);
  }

 private:
  static GtkWindowShell& as_shell(gpointer self) { return *static_cast<GtkWindowShell*>(self); }

  void startup(GtkApplication* app) {
    assert_main_thread();
    app_ = app;
    // The quit itself waits in the callback: the loop has to keep running while the page saves.
    menu_.quit = [this, app] { save_page_then_run([app] { g_application_quit(G_APPLICATION(app)); }); };
    menu_.page_action = [this](PageAction action) {
      sink_.emit("menu://action", {{"action", std::string(page_action_name(action))}});
    };
    const UserDirs dirs = user_dirs();
    const WebStorageDirs storage{in_folder(dirs.app_data_dir, "webview"), in_folder(dirs.app_cache_dir, "webview")};
    // The context keeps the address of `handler_`, so that member must stay where it is while the
    // context lives.
    context_.reset(make_web_context(storage, &handler_));
    const ViewSettings& view = window_options_->view;
    // Before the menu, whose Spelling Language items show the languages that loaded.
    menu_.spelling_languages.checked = set_up_spell_checking(
        context_.get(), view.spell_checking, view.spelling_languages, window_options_->spelling_languages);
    menu_.spelling_languages.context = context_.get();
    menu_.context = context_.get();
    install_default_menu(app, menu_);
  }

  void activate(GtkApplication* app) {
    assert_main_thread();
    // "activate" can be emitted more than once; a second one must not make a second main window.
    if (gtk_application_get_windows(app) != nullptr) return;
    const WindowOptions& options = *window_options_;
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
    GdkGeometry limits{};
    limits.min_width = options.min_width;
    limits.min_height = options.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    if (GdkPixbuf* icon = load_icon(options.icon_png)) {
      gtk_window_set_icon(GTK_WINDOW(window), icon);
      // The window took its own reference to the icon.
      g_object_unref(icon);
    }
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
    GtkWidget* view = make_web_view(context_.get(), options.label, options.bridge_script);
    // From here on a quit or close asks the page to save; the "destroy" handler sets this back to
    // null.
    menu_.view = view;
    set_automation_view(WEBKIT_WEB_VIEW(view));
    show_script_dialogs_as_own(WEBKIT_WEB_VIEW(view), menu_.info.product_name);
    sink_.add_view(WEBKIT_WEB_VIEW(view));
    // Another page, or the same one again, offers its own items once it runs.
    connect(
        view, "load-changed",
        +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
          // At the commit the new page replaces the old one. A load stopped before that keeps the
          // old page, and so its menu items too.
          if (event == WEBKIT_LOAD_COMMITTED) as_shell(self).offer_page_actions(PageActions{});
        },
        this);
    picker_.set_parent(GTK_WINDOW(window));
    gtk_container_add(GTK_CONTAINER(window), view);
    // Has to come before `ready`, which is given the handle made here.
    follow(GTK_WINDOW(window), options.label, {options.min_width, options.min_height});
    // Set before the first load, the page never paints at another zoom; the web view keeps it across pages.
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view), options.view.zoom_level);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.start_url.c_str());
    // The window is complete but still hidden, so the application can restore its size and place
    // before anything is seen. It may also show the window itself through the handle.
    events_.ready(window_);
    // A window without a saved state (or whose restore failed) still opens, where the platform puts it.
    if (!gtk_widget_get_visible(window)) gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    show_spelling_menu_to_automation(GTK_WINDOW(window), menu_.spelling_languages);
  }

  void follow(GtkWindow* window, const std::string& label, LogicalSize minimum) {
    window_ = make_window_handle(window, label, minimum);
    main_window_ = window;
    label_ = label;
    connect(
        window, "configure-event",
        +[](GtkWindow*, GdkEvent*, gpointer self) -> gboolean {
          as_shell(self).configured();
          // FALSE lets GTK go on handling the event.
          return FALSE;
        },
        this);
    connect(
        window, "delete-event",
        +[](GtkWindow* closing, GdkEvent*, gpointer self) -> gboolean {
          return as_shell(self).close_requested(closing);
        },
        this);
    connect(
        window, "destroy",
        +[](GtkWindow*, gpointer self) {
          // Everything that points at the window or its view is cleared here, so later calls find
          // null instead of a destroyed widget.
          as_shell(self).menu_.view = nullptr;
          as_shell(self).picker_.set_parent(nullptr);
          as_shell(self).window_.reset();
          as_shell(self).main_window_ = nullptr;
        },
        this);
  }

  // GTK reports moves and resizes together; pass on only what changed.
  void configured() {
    assert_main_thread();
    if (!window_) return;
    const auto size = window_->inner_size();
    const auto position = window_->outer_position();
    // Dragging the window by its title bar changes only the position, so only `moved` is called.
    // The new value is stored before the call, so a repeated event with the same numbers tells
    // nothing.
    if (size.ok() && size.value() != last_size_) {
      last_size_ = size.value();
      events_.resized(label_, last_size_);
    }
    if (position.ok() && position.value() != last_position_) {
      last_position_ = position.value();
      events_.moved(label_, last_position_);
    }
  }

  // The page writes an editor's unsaved text only on its own timer or when the window loses focus,
  // neither of which a quit or a closed window waits for: ask it to save first.
  void save_page_then_run(std::function<void()> then) {
    // While a save is under way, a further quit or close is dropped along with its `then`; the
    // first request goes on.
    if (saving_before_quit_) return;
    // Without a view there is nothing to save, so `then` runs at once.
    if (menu_.view == nullptr) return then();
    saving_before_quit_ = true;
    save_page_then(
        WEBKIT_WEB_VIEW(menu_.view),
        [this, then = std::move(then)] {
          // Lowered before `then` runs, so a quit or close requested from inside it is not
          // dropped.
          saving_before_quit_ = false;
          then();
        },
        [this] { saving_before_quit_ = false; });
  }

  // A close takes two passes. The first starts the save and returns TRUE, which keeps the window
  // open. Once saved, `close_saved_` is set and `gtk_window_close` sends "delete-event" again;
  // that pass tells the application and returns FALSE, so GTK destroys the window.
  gboolean close_requested(GtkWindow* window) {
    assert_main_thread();
    if (!close_saved_) {
      save_page_then_run([this, window] {
        close_saved_ = true;
        gtk_window_close(window);
      });
      return TRUE;
    }
    events_.close_requested(label_);
    return FALSE;
  }

  void shutdown() {
    assert_main_thread();
    // Cleared first, so page actions offered from `on_exit_` no longer reach the application
    // object.
    app_ = nullptr;
    picker_.close_all();
    on_exit_();
  }

  std::string identifier_;
  GtkApplication* app_ = nullptr;
  SchemeHandler handler_;
  WindowEvents events_;
  std::function<void()> on_exit_;
  // Borrowed from the caller of `run`, and so valid only during that call.
  const WindowOptions* window_options_ = nullptr;
  MenuTarget menu_;
  GtkFolderPicker picker_;
  GtkEventSink sink_;
  // Declared after `handler_` and so destroyed before it, since the context points to the handler.
  Owned<WebKitWebContext> context_;
  std::shared_ptr<WindowHandle> window_;
  GtkWindow* main_window_ = nullptr;
  std::string label_;
  // The size and position last told to the application, against which `configured` compares.
  PhysicalSize last_size_;
  PhysicalPosition last_position_;
  bool saving_before_quit_ = false;
  // Stays true once the page saved for a close, so the repeated close goes through.
  bool close_saved_ = false;
};

}  // namespace
}  // namespace gtk

// The constructor itself only stores the identifier; the display is opened in `run`, which can
// report a failure.
std::unique_ptr<WindowShell> make_window_shell(const std::string& identifier) {
  return std::make_unique<gtk::GtkWindowShell>(identifier);
}

}  // namespace velumark::platform
