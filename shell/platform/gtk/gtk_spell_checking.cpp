#include "shell/platform/gtk/gtk_spell_checking.hpp"

namespace velumark::platform::gtk {
namespace {

// The web view reports as its languages only those whose dictionary it could load.
bool loads(WebKitWebContext* context, const std::string& language) {
  const char* const wanted[] = {language.c_str(), nullptr};
  webkit_web_context_set_spell_checking_languages(context, wanted);
  return webkit_web_context_get_spell_checking_languages(context) != nullptr;
}

}  // namespace

void set_up_spell_checking(WebKitWebContext* context, bool enabled, const std::vector<std::string>& languages) {
  webkit_web_context_set_spell_checking_enabled(context, enabled);
  std::string tried;
  for (const auto& language : languages) {
    if (loads(context, language)) return;
    tried += (tried.empty() ? "" : ", ") + language;
  }
  g_warning("no spelling dictionary for %s: misspelt words are not marked", tried.c_str());
}

}  // namespace velumark::platform::gtk
