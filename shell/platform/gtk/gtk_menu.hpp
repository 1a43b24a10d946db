#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "shell/platform/window_shell.hpp"

namespace velumark::platform::gtk {

/// What the menu's actions act on; must outlive the application.
struct MenuTarget {
  MenuInfo info;
  GtkWidget* view = nullptr;   // the Edit items' web view, once it exists
  std::function<void()> quit;  // ends the application once the page has saved what it holds
};

/// Installs the default menu bar with its actions and their keys.
void install_default_menu(GtkApplication* app, MenuTarget& target);

}  // namespace velumark::platform::gtk
