#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace velumark::platform::gtk {

/// Lets the web views of `context` mark misspelt words (or not) with the dictionaries of `chosen` that load, each
/// one that does not with a warning; without any, with the first of `fallback` that loads; without that either,
/// nothing is marked and a warning says which were missing. Gives the languages in use.
std::vector<std::string> set_up_spell_checking(WebKitWebContext* context, bool enabled,
                                               const std::vector<std::string>& chosen,
                                               const std::vector<std::string>& fallback);

/// Checks with all of `languages` at once: a word is correct in any of them.
void set_spelling_languages(WebKitWebContext* context, const std::vector<std::string>& languages);

}  // namespace velumark::platform::gtk
