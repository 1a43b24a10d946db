/*
 * Builds a GtkShortcutsWindow from the table that keyboard_shortcuts returns. One pass over the
 * table fills a single section, opening a new group whenever the group title changes, and the
 * finished section is then put in a modal window.
 */
#include "shell/platform/gtk/gtk_shortcuts_window.hpp"

#include <string>

#include "shell/keyboard_shortcuts.hpp"

namespace velumark::platform::gtk {
namespace {

constexpr guint column_height = 14;

// The copies supply the terminating null that a string_view doesn't promise; the widget keeps its
// own copies of both properties.
GtkWidget* shortcut_row(const KeyboardShortcut& shortcut) {
  const std::string accelerators(shortcut.accelerators);
  const std::string title(shortcut.title);
  return GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_SHORTCUT, "accelerator", accelerators.c_str(), "title",
                                 title.c_str(), "visible", TRUE, nullptr));
}

GtkWidget* group(std::string_view title) {
  const std::string heading(title);
  return GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_GROUP, "title", heading.c_str(), "visible", TRUE, nullptr));
}

}  // namespace

void show_shortcuts_window(GtkWindow* parent) {
  // Tall enough columns that the whole list fits the two columns of one page.
  GtkWidget* section = GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_SECTION, "section-name", "shortcuts", "max-height",
                                               column_height, "visible", TRUE, nullptr));
  GtkWidget* current = nullptr;
  std::string_view current_title;
  for (const auto& shortcut : keyboard_shortcuts()) {
    // Compares only with the previous entry, so a group's shortcuts must be adjacent in the table:
    // groups in the order A, A, B, A would give three headings, with A shown twice.
    if (current == nullptr || shortcut.group != current_title) {
      current = group(shortcut.group);
      current_title = shortcut.group;
      gtk_container_add(GTK_CONTAINER(section), current);
    }
    gtk_container_add(GTK_CONTAINER(current), shortcut_row(shortcut));
  }
  // GTK keeps the toplevel alive until it is destroyed, so no reference is held here. A null
  // parent just leaves it without a window to stay above.
  GtkWidget* window = GTK_WIDGET(g_object_new(GTK_TYPE_SHORTCUTS_WINDOW, "title", "Keyboard Shortcuts", "modal", TRUE,
                                              "transient-for", parent, "destroy-with-parent", TRUE, nullptr));
  gtk_container_add(GTK_CONTAINER(window), section);
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace velumark::platform::gtk
