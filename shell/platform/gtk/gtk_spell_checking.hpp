#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace velumark::platform::gtk {

/// Lets the web views of `context` mark misspelt words (or not) with the dictionary of the first of `languages`
/// that loads; without any, nothing is marked and a warning says which were missing.
void set_up_spell_checking(WebKitWebContext* context, bool enabled, const std::vector<std::string>& languages);

}  // namespace velumark::platform::gtk
