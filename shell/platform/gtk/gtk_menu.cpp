/*
 * Builds the application's menu bar and registers the GActions behind its items.
 * install_default_menu adds the actions first, then their keys, and last the menu model, whose
 * items refer to actions by name with an "app." prefix. Activating an item reaches a handler
 * through the user data given at registration: window handlers get the application and look up its
 * active window, while the others get the shared MenuTarget and work on its web view, context or
 * callbacks. Handlers read the target at activation, so a view or callback set in it later is
 * picked up without reinstalling the menu.
 */
#include "shell/platform/gtk/gtk_menu.hpp"

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/menu_keys.hpp"
#include "shell/platform/gtk/gtk_object.hpp"
#include "shell/platform/gtk/gtk_shortcuts_window.hpp"
#include "shell/zoom_steps.hpp"

namespace velumark::platform::gtk {
namespace {

// Null when the application has no window, so callers that act on the window check for it first.
GtkWindow* active_window(gpointer app) { return gtk_application_get_active_window(GTK_APPLICATION(app)); }

// Builds the dialog anew on each activation from the target's product name and version. It doesn't
// run a nested main loop: the handler returns while the dialog is still open.
void show_about(GSimpleAction*, GVariant*, gpointer data) {
  const auto& target = *static_cast<MenuTarget*>(data);
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), "");
  gtk_window_set_transient_for(GTK_WINDOW(dialog), active_window(g_application_get_default()));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 24);
  gtk_widget_set_size_request(content, 240, -1);
  gtk_box_set_spacing(GTK_BOX(content), 8);
  GtkWidget* name = gtk_label_new(nullptr);
  // Escaping keeps a product name that contains an ampersand or angle bracket from being parsed as
  // Pango markup.
  gchar* markup = g_markup_printf_escaped("<big><b>%s</b></big>", target.info.product_name.c_str());
  gtk_label_set_markup(GTK_LABEL(name), markup);
  g_free(markup);
  gtk_container_add(GTK_CONTAINER(content), name);
  gtk_container_add(GTK_CONTAINER(content), gtk_label_new(target.info.version.c_str()));
  // The dialog has no buttons, so the response comes from closing it; without this handler it
  // would stay open.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

void quit(GSimpleAction*, GVariant*, gpointer data) {
  const auto& target = *static_cast<MenuTarget*>(data);
  if (target.quit) target.quit();
}

// gtk_window_close asks for closing as the window's close button does, so a delete-event handler
// can still refuse it.
void close_window(GSimpleAction*, GVariant*, gpointer app) {
  if (GtkWindow* window = active_window(app)) gtk_window_close(window);
}

void minimize(GSimpleAction*, GVariant*, gpointer app) {
  if (GtkWindow* window = active_window(app)) gtk_window_iconify(window);
}

// Works as a toggle: activating it on a maximized window restores the earlier size.
void maximize(GSimpleAction*, GVariant*, gpointer app) {
  GtkWindow* window = active_window(app);
  if (window == nullptr) return;
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

void toggle_full_screen(GSimpleAction*, GVariant*, gpointer app) {
  GtkWindow* window = active_window(app);
  if (window == nullptr) return;
  // The full-screen state is read from the GdkWindow, which exists only once the window is
  // realized. Before that the window counts as not full screen, so the action asks for full
  // screen.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}

// The page action is a template argument because the single user data pointer is already taken by
// the target; each instantiation is a plain function that fits a GActionEntry.
template <PageAction action>
void on_page(GSimpleAction*, GVariant*, gpointer data) {
  const auto& target = *static_cast<MenuTarget*>(data);
  if (target.page_action) target.page_action(action);
}

void show_shortcuts(GSimpleAction*, GVariant*, gpointer app) { show_shortcuts_window(active_window(app)); }

// One instantiation per WebKit editing command, for the same reason as on_page. Does nothing while
// the target has no view.
template <const char* command>
void edit(GSimpleAction*, GVariant*, gpointer data) {
  const auto& target = *static_cast<MenuTarget*>(data);
  if (target.view != nullptr) webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(target.view), command);
}

// Steps the view's zoom from its current level, so it keeps no level of its own that could drift
// from the view's.
template <ZoomChange change>
void zoom(GSimpleAction*, GVariant*, gpointer data) {
  const auto& target = *static_cast<MenuTarget*>(data);
  if (target.view == nullptr) return;
  WebKitWebView* view = WEBKIT_WEB_VIEW(target.view);
  const double level = changed_zoom(webkit_web_view_get_zoom_level(view), change);
  // If changed_zoom gives back the current level, nothing is set and the zoomed callback isn't
  // told, so it hears only of real changes.
  if (level == webkit_web_view_get_zoom_level(view)) return;
  webkit_web_view_set_zoom_level(view, level);
  if (target.zoomed) target.zoomed(level);
}

// Also what activating the item does: a boolean action without a parameter toggles its state.
void check_spelling(GSimpleAction* action, GVariant* state, gpointer data) {
  const auto& target = *static_cast<MenuTarget*>(data);
  const bool enabled = g_variant_get_boolean(state);
  // GSimpleAction leaves the state alone once a change-state handler is connected. Without this
  // call the check mark would never move and each activation would request the same value again.
  g_simple_action_set_state(action, state);
  if (target.context != nullptr) webkit_web_context_set_spell_checking_enabled(target.context, enabled);
  if (target.spell_checking_set) target.spell_checking_set(enabled);
}

// Ties each page action to its registered name. The names must match those in
// install_default_menu, because offer_page_actions looks the actions up by them.
constexpr std::pair<PageAction, const char*> page_action_names[] = {
    {PageAction::new_note, "new-note"},
    {PageAction::open_folder, "open-folder"},
    {PageAction::about, "about-page"},
};

// Named arrays, since a string literal can't be a template argument but the address of a static
// array can.
constexpr char undo[] = WEBKIT_EDITING_COMMAND_UNDO;
constexpr char redo[] = WEBKIT_EDITING_COMMAND_REDO;
constexpr char cut[] = WEBKIT_EDITING_COMMAND_CUT;
constexpr char copy[] = WEBKIT_EDITING_COMMAND_COPY;
constexpr char paste[] = WEBKIT_EDITING_COMMAND_PASTE;
constexpr char select_all[] = WEBKIT_EDITING_COMMAND_SELECT_ALL;

// Replaces whatever keys the action had; several keys may trigger the same action.
void set_keys(GtkApplication* app, const char* action, std::initializer_list<const char*> keys) {
  std::vector<const char*> terminated(keys);
  // GTK finds the end of the list by its null entry.
  terminated.push_back(nullptr);
  gtk_application_set_accels_for_action(app, action, terminated.data());
}

// One menu row. The label is a std::string because some are composed with the product name at run
// time; the action is the full name, including "app.".
struct Item {
  std::string label;
  const char* action;
  const char* shown_key = nullptr;  // shown beside the label only; the action's own keys are shown anyway
};

// Returns a new reference that the caller must release; add_submenu does so. It is a raw pointer
// because the elements of an initializer_list are const, so a unique_ptr couldn't be moved out of
// one.
GMenu* section(std::initializer_list<Item> items) {
  GMenu* menu = g_menu_new();
  for (const auto& [label, action, shown_key] : items) {
    const Owned<GMenuItem> item(g_menu_item_new(label.c_str(), action));
    if (shown_key != nullptr) g_menu_item_set_attribute(item.get(), "accel", "s", shown_key);
    g_menu_append_item(menu, item.get());
  }
  return menu;
}

// Consumes the caller's reference to each section. The label's underscore marks its mnemonic, so
// "_File" opens with Alt+F.
void add_submenu(GMenu* bar, const char* label, std::initializer_list<GMenu*> sections) {
  const Owned<GMenu> menu(g_menu_new());
  for (GMenu* part : sections) {
    g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(part));
    // The submenu holds its own reference by now, so dropping this one leaves the menu as the
    // section's owner.
    g_object_unref(part);
  }
  g_menu_append_submenu(bar, label, G_MENU_MODEL(menu.get()));
}

// Puts the language submenu in the same section as the check item, so no separator comes between
// them. The result is owned by the caller, as with section.
GMenu* spelling_section(const MenuTarget& target) {
  GMenu* spelling = section({{"Check Spelling", "app.check-spelling"}});
  append_spelling_language_menu(spelling, target.spelling_languages);
  return spelling;
}

// Only describes the menu: an item whose action name isn't registered on the application shows
// insensitive, so names here and in install_default_menu must change together.
Owned<GMenu> menu_bar(const MenuTarget& target) {
  const MenuInfo& info = target.info;
  Owned<GMenu> bar(g_menu_new());
  const std::string& name = info.product_name;
  add_submenu(bar.get(), name.c_str(),
              {section({{"About " + name, "app.about"}}), section({{"Quit " + name, "app.quit"}})});
  add_submenu(bar.get(), "_File",
              {section({{"New Note", "app.new-note", menu_keys::new_note}, {"Open Folder…", "app.open-folder"}}),
               section({{"Close Window", "app.close-window"}})});
  // The web view's editor keeps its own editing keys: the menu only shows them.
  add_submenu(bar.get(), "_Edit",
              {section({{"Undo", "app.undo", menu_keys::undo}, {"Redo", "app.redo", menu_keys::redo}}),
               section({{"Cut", "app.cut", menu_keys::cut},
                        {"Copy", "app.copy", menu_keys::copy},
                        {"Paste", "app.paste", menu_keys::paste},
                        {"Select All", "app.select-all", menu_keys::select_all}}),
               spelling_section(target)});
  add_submenu(bar.get(), "_View",
              {section({{"Zoom In", "app.zoom-in"}, {"Zoom Out", "app.zoom-out"}, {"Actual Size", "app.zoom-reset"}}),
               section({{"Toggle Full Screen", "app.toggle-full-screen"}})});
  add_submenu(bar.get(), "_Window",
              {section({{"Minimize", "app.minimize"}, {"Maximize", "app.maximize"}}),
               section({{"Close Window", "app.close-window"}})});
  // This About item hands the request to the page through app.about-page, whereas the one in the
  // first submenu opens the native dialog through app.about.
  add_submenu(
      bar.get(), "_Help",
      {section({{"Keyboard Shortcuts", "app.keyboard-shortcuts"}}), section({{"About " + name, "app.about-page"}})});
  return bar;
}

}  // namespace

void install_default_menu(GtkApplication* app, MenuTarget& target) {
  // Handlers in this table cast their user data to the application, those in the next one to
  // MenuTarget. The cast is unchecked, so an entry has to stand in the table that fits its
  // handler.
  const GActionEntry app_actions[] = {
      {"close-window", close_window, nullptr, nullptr, nullptr, {}},
      {"minimize", minimize, nullptr, nullptr, nullptr, {}},
      {"maximize", maximize, nullptr, nullptr, nullptr, {}},
      {"toggle-full-screen", toggle_full_screen, nullptr, nullptr, nullptr, {}},
      {"keyboard-shortcuts", show_shortcuts, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app), app_actions, G_N_ELEMENTS(app_actions), app);
  // The check-spelling entry has no activate handler but an initial state, written as GVariant
  // text; "true" or "false" makes it a boolean, which lets activation toggle it.
  const GActionEntry target_actions[] = {
      {"about", show_about, nullptr, nullptr, nullptr, {}},
      {"quit", quit, nullptr, nullptr, nullptr, {}},
      {"new-note", on_page<PageAction::new_note>, nullptr, nullptr, nullptr, {}},
      {"open-folder", on_page<PageAction::open_folder>, nullptr, nullptr, nullptr, {}},
      {"about-page", on_page<PageAction::about>, nullptr, nullptr, nullptr, {}},
      {"undo", edit<undo>, nullptr, nullptr, nullptr, {}},
      {"redo", edit<redo>, nullptr, nullptr, nullptr, {}},
      {"cut", edit<cut>, nullptr, nullptr, nullptr, {}},
      {"copy", edit<copy>, nullptr, nullptr, nullptr, {}},
      {"paste", edit<paste>, nullptr, nullptr, nullptr, {}},
      {"select-all", edit<select_all>, nullptr, nullptr, nullptr, {}},
      {"zoom-in", zoom<ZoomChange::in>, nullptr, nullptr, nullptr, {}},
      {"zoom-out", zoom<ZoomChange::out>, nullptr, nullptr, nullptr, {}},
      {"zoom-reset", zoom<ZoomChange::reset>, nullptr, nullptr, nullptr, {}},
      {"check-spelling", nullptr, nullptr, target.spell_checking ? "true" : "false", check_spelling, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app), target_actions, G_N_ELEMENTS(target_actions), &target);
  // Sets the page items from a default PageActions until offer_page_actions is called with what
  // the page offers. It must follow the registration above, as it looks the actions up.
  offer_page_actions(app, PageActions{});
  add_spelling_language_actions(app, target.spelling_languages);
  set_keys(app, "app.quit", {menu_keys::quit});
  set_keys(app, "app.toggle-full-screen", {menu_keys::full_screen});
  set_keys(app, "app.keyboard-shortcuts", {menu_keys::keyboard_shortcuts});
  // Ctrl++ is Ctrl+Shift+= on most layouts, so Ctrl+= zooms in too, as in browsers.
  set_keys(app, "app.zoom-in", {"<Primary>equal", "<Primary>plus", "<Primary>KP_Add"});
  set_keys(app, "app.zoom-out", {"<Primary>minus", "<Primary>KP_Subtract"});
  set_keys(app, "app.zoom-reset", {"<Primary>0", "<Primary>KP_0"});
  // The application takes its own reference to the model, so the temporary owner may release the
  // bar at the end of this statement.
  gtk_application_set_menubar(app, G_MENU_MODEL(menu_bar(target).get()));
}

// Covers all the names in page_action_names on every call: an action whose bit is unset is
// disabled, so the caller passes the complete current set, not a difference. The actions must
// already be registered.
void offer_page_actions(GtkApplication* app, PageActions actions) {
  for (const auto& [action, name] : page_action_names) {
    GAction* found = g_action_map_lookup_action(G_ACTION_MAP(app), name);
    g_simple_action_set_enabled(G_SIMPLE_ACTION(found), actions.test(static_cast<std::size_t>(action)));
  }
}

}  // namespace velumark::platform::gtk
