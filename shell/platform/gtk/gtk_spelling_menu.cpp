#include "shell/platform/gtk/gtk_spelling_menu.hpp"

#include <algorithm>

#include "shell/platform/gtk/gtk_automation.hpp"
#include "shell/platform/gtk/gtk_object.hpp"
#include "shell/platform/gtk/gtk_spell_checking.hpp"

namespace velumark::platform::gtk {
namespace {

constexpr std::string_view action_prefix = "spelling-language-";

// Action names take no underscore: "de_CH" is "spelling-language-de-CH".
std::string action_name(const std::string& code) {
  std::string name = std::string(action_prefix) + code;
  std::ranges::replace(name, '_', '-');
  return name;
}

std::string code_of(GAction* action) {
  std::string code = std::string(g_action_get_name(action)).substr(action_prefix.size());
  std::ranges::replace(code, '-', '_');
  return code;
}

// Also what activating the item does: a boolean action without a parameter toggles its state. The last checked
// language stays: without any, nothing would be marked while spell checking claims to be on.
void choose(GSimpleAction* action, GVariant* state, gpointer data) {
  auto& menu = *static_cast<SpellingLanguageMenu*>(data);
  const std::string code = code_of(G_ACTION(action));
  std::vector<std::string> checked = menu.checked;
  std::erase(checked, code);
  if (g_variant_get_boolean(state)) checked.push_back(code);
  if (checked.empty()) return;
  g_simple_action_set_state(action, state);
  menu.checked = checked;
  if (menu.context != nullptr) set_spelling_languages(menu.context, checked);
  if (menu.chosen_set) menu.chosen_set(checked);
}

}  // namespace

void add_spelling_language_actions(GtkApplication* app, SpellingLanguageMenu& menu) {
  for (const auto& dictionary : menu.dictionaries) {
    const bool checked = std::ranges::find(menu.checked, dictionary.code) != menu.checked.end();
    const Owned<GSimpleAction> action(
        g_simple_action_new_stateful(action_name(dictionary.code).c_str(), nullptr, g_variant_new_boolean(checked)));
    g_signal_connect(action.get(), "change-state", G_CALLBACK(choose), &menu);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action.get()));
  }
}

void append_spelling_language_menu(GMenu* section, const SpellingLanguageMenu& menu) {
  const Owned<GMenu> languages(g_menu_new());
  for (const auto& dictionary : menu.dictionaries) {
    g_menu_append(languages.get(), dictionary.name.c_str(), ("app." + action_name(dictionary.code)).c_str());
  }
  // Without an action the item is shown greyed out.
  if (menu.dictionaries.empty()) g_menu_append(languages.get(), "No Dictionaries Installed", nullptr);
  g_menu_append_submenu(section, "Spelling Language", G_MENU_MODEL(languages.get()));
}

void show_spelling_menu_to_automation(GtkWindow* window, const SpellingLanguageMenu& menu) {
  std::string items;
  for (const auto& dictionary : menu.dictionaries) items += dictionary.name + "\n";
  show_text_to_automation(window, automation_spelling_menu_property, items.c_str());
}

}  // namespace velumark::platform::gtk
