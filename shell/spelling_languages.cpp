/*
 * Turns the locale variables into a list of dictionary codes to try. process_locale reads the
 * environment, and spelling_languages works only on the values it is given, so it can be tested
 * without touching the process. The name check is shared with the dictionary search and the
 * settings reader.
 */
#include "shell/spelling_languages.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace velumark {
namespace {

constexpr std::string_view english = "en_US";

// True for empty text, so callers check the length as well. Comparing characters directly keeps
// the result independent of the C locale.
bool all_in(std::string_view text, char first, char last) {
  return std::ranges::all_of(text, [first, last](char c) { return c >= first && c <= last; });
}

// getenv gives null for an unset variable, from which no string may be built; unset and empty thus
// look the same.
std::string text_of(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

}  // namespace

// A locale name's codeset (".UTF-8") and modifier ("@euro") are no part of it.
bool names_a_language(std::string_view name) {
  const auto separator = name.find('_');
  const std::string_view language = name.substr(0, separator);
  if (language.size() < 2 || language.size() > 3 || !all_in(language, 'a', 'z')) return false;
  if (separator == std::string_view::npos) return true;
  // "de_" leaves an empty territory, which fits neither length and is refused.
  const std::string_view territory = name.substr(separator + 1);
  return (territory.size() == 2 && all_in(territory, 'A', 'Z')) ||
         (territory.size() == 3 && all_in(territory, '0', '9'));
}

std::vector<std::string> spelling_languages(const LocaleVariables& locale) {
  // The first non-empty variable decides even if it names no language: LC_ALL "C" with LANG
  // "de_DE.UTF-8" gives English alone.
  const std::string& chosen =
      !locale.lc_all.empty() ? locale.lc_all : (!locale.lc_messages.empty() ? locale.lc_messages : locale.lang);
  // Cuts at whichever mark comes first, so "sr_RS.UTF-8@latin" becomes "sr_RS"; with neither mark
  // the whole value stays.
  const std::string_view name = std::string_view(chosen).substr(0, chosen.find_first_of(".@"));
  std::vector<std::string> languages;
  if (names_a_language(name) && name != english) languages.emplace_back(name);
  languages.emplace_back(english);
  return languages;
}

LocaleVariables process_locale() {
  return LocaleVariables{.lc_all = text_of("LC_ALL"), .lc_messages = text_of("LC_MESSAGES"), .lang = text_of("LANG")};
}

}  // namespace velumark
