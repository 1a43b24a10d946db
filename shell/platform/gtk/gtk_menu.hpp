#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "shell/page_actions.hpp"
#include "shell/platform/gtk/gtk_spelling_menu.hpp"
#include "shell/platform/window_shell.hpp"

namespace velumark::platform::gtk {

/// What the menu's actions act on; must outlive the application.
struct MenuTarget {
  MenuInfo info;
  GtkWidget* view = nullptr;                     // the Edit and View items' web view, once it exists
  std::function<void()> quit;                    // ends the application once the page has saved what it holds
  WebKitWebContext* context = nullptr;           // whose spell checking the Check Spelling item turns on and off
  bool spell_checking = true;                    // the Check Spelling item's state at start
  std::function<void(double)> zoomed;            // told each zoom level the user chose
  std::function<void(bool)> spell_checking_set;  // told each change of the Check Spelling item
  std::function<void(PageAction)> page_action;   // carries out an item of the page's in the page
  SpellingLanguageMenu spelling_languages;       // the Spelling Language submenu beside it
};

/// Installs the default menu bar with its actions and their keys.
void install_default_menu(GtkApplication* app, MenuTarget& target);

/// Makes the page's items sensitive that the page can carry out now, and the others insensitive.
void offer_page_actions(GtkApplication* app, PageActions actions);

}  // namespace velumark::platform::gtk
