#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/spelling_dictionaries.hpp"

namespace velumark::platform::gtk {

/// The Spelling Language submenu: one item a dictionary, checked while the web view checks with it.
struct SpellingLanguageMenu {
  std::vector<SpellingDictionary> dictionaries;                     // the items, in their order
  std::vector<std::string> checked;                                 // the languages in use
  WebKitWebContext* context = nullptr;                              // whose languages the items set
  std::function<void(const std::vector<std::string>&)> chosen_set;  // told each new choice
};

/// Adds an action for each of the menu's dictionaries to `app`; `menu` must outlive the application.
void add_spelling_language_actions(GtkApplication* app, SpellingLanguageMenu& menu);

/// Appends the "Spelling Language" submenu to `section`.
void append_spelling_language_menu(GMenu* section, const SpellingLanguageMenu& menu);

/// Tells a driver the submenu's items (the test build only), since it cannot read them off the menu.
void show_spelling_menu_to_automation(GtkWindow* window, const SpellingLanguageMenu& menu);

}  // namespace velumark::platform::gtk
