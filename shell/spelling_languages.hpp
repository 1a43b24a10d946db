#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velumark {

/// The locale variables that name the user's language, each empty when unset.
struct LocaleVariables {
  std::string lc_all;
  std::string lc_messages;
  std::string lang;
};

/// The spelling dictionaries to try, most wanted first: the language (and territory) of the locale that the
/// messages follow (LC_ALL, else LC_MESSAGES, else LANG), then American English, whose dictionary the package
/// recommends. A locale that names no language ("C", "POSIX", unset) gives English alone.
std::vector<std::string> spelling_languages(const LocaleVariables& locale);

/// Whether `code` names a language as dictionaries are named: "ll" or "ll_TT" (two or three lower-case letters,
/// then two upper-case letters or three digits).
bool names_a_language(std::string_view code);

/// The process's own locale variables.
LocaleVariables process_locale();

}  // namespace velumark
