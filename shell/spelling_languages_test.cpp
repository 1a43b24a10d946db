#include "shell/spelling_languages.hpp"

#include <gtest/gtest.h>

namespace velumark {
namespace {

TEST(SpellingLanguages, TakeTheLanguageOfTheMessagesLocaleThenEnglish) {
  struct Case {
    LocaleVariables locale;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {{"", "", "de_DE.UTF-8"}, {"de_DE", "en_US"}},
      {{"", "", "fr_CA"}, {"fr_CA", "en_US"}},
      {{"", "", "pt"}, {"pt", "en_US"}},
      {{"", "", "de_DE@euro"}, {"de_DE", "en_US"}},
      {{"", "", "sr_RS.UTF-8@latin"}, {"sr_RS", "en_US"}},
      {{"", "", "es_419.UTF-8"}, {"es_419", "en_US"}},
      {{"", "", "fil_PH.UTF-8"}, {"fil_PH", "en_US"}},
      {{"", "", "en_GB.UTF-8"}, {"en_GB", "en_US"}},
      // English is the fall-back already, so it is not asked for twice.
      {{"", "", "en_US.UTF-8"}, {"en_US"}},
      // LC_MESSAGES says the messages' language over LANG, and LC_ALL over both.
      {{"", "nl_NL.UTF-8", "de_DE.UTF-8"}, {"nl_NL", "en_US"}},
      {{"it_IT.UTF-8", "nl_NL.UTF-8", "de_DE.UTF-8"}, {"it_IT", "en_US"}},
      // Locales that name no language.
      {{"", "", ""}, {"en_US"}},
      {{"", "", "C"}, {"en_US"}},
      {{"", "", "C.UTF-8"}, {"en_US"}},
      {{"", "", "POSIX"}, {"en_US"}},
      {{"C", "", "de_DE.UTF-8"}, {"en_US"}},
      // Values that are no locale name are not handed to the dictionaries.
      {{"", "", "../../tmp/x"}, {"en_US"}},
      {{"", "", "german"}, {"en_US"}},
      {{"", "", "DE_de"}, {"en_US"}},
      {{"", "", "de_DEU"}, {"en_US"}},
      {{"", "", "de_"}, {"en_US"}},
      {{"", "", "d"}, {"en_US"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spelling_languages(c.locale), c.expected)
        << "LC_ALL=" << c.locale.lc_all << " LC_MESSAGES=" << c.locale.lc_messages << " LANG=" << c.locale.lang;
  }
}

}  // namespace
}  // namespace velumark
