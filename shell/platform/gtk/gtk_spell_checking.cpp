/*
 * Chooses the spelling dictionaries of a web context by trying them. Each trial sets one language
 * on the context and asks which languages it then reports, so trials change the very setting they
 * test and set_up_spell_checking has to leave the right list behind.
 */
#include "shell/platform/gtk/gtk_spell_checking.hpp"

namespace velumark::platform::gtk {
namespace {

// The web view reports as its languages only those whose dictionary it could load.
bool loads(WebKitWebContext* context, const std::string& language) {
  // Replaces the context's whole language list, not just adds to it.
  set_spelling_languages(context, {language});
  return webkit_web_context_get_spell_checking_languages(context) != nullptr;
}

std::string listed(const std::vector<std::string>& languages) {
  std::string list;
  for (const auto& language : languages) list += (list.empty() ? "" : ", ") + language;
  return list;
}

}  // namespace

void set_spelling_languages(WebKitWebContext* context, const std::vector<std::string>& languages) {
  std::vector<const char*> wanted;
  for (const auto& language : languages) wanted.push_back(language.c_str());
  wanted.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, wanted.data());
}

std::vector<std::string> set_up_spell_checking(WebKitWebContext* context, bool enabled,
                                               const std::vector<std::string>& chosen,
                                               const std::vector<std::string>& fallback) {
  // Dictionaries are chosen even when checking is off, so it can be enabled later without another
  // search.
  webkit_web_context_set_spell_checking_enabled(context, enabled);
  std::vector<std::string> loaded;
  for (const auto& language : chosen) {
    if (loads(context, language)) {
      loaded.push_back(language);
    } else {
      g_warning("no spelling dictionary for the chosen %s: it is not checked", language.c_str());
    }
  }
  if (!loaded.empty()) {
    // The trials left only the last language tried: with two that load, the first would be lost
    // without this.
    set_spelling_languages(context, loaded);
    return loaded;
  }
  if (!chosen.empty()) g_warning("none of the chosen spelling dictionaries loads: the locale's serves");
  for (const auto& language : fallback) {
    // The successful trial has already set this language, so nothing needs restoring.
    if (loads(context, language)) return {language};
  }
  g_warning("no spelling dictionary for %s: misspelt words are not marked", listed(fallback).c_str());
  return {};
}

}  // namespace velumark::platform::gtk
