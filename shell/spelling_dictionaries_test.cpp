/*
 * Checks the naming of dictionary codes on plain strings, and the search for dictionaries on small
 * folders made under a temporary root. The fixture makes a new root for each test and removes it
 * afterwards, so no result depends on what the machine has installed.
 */
#include "shell/spelling_dictionaries.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace velumark {
namespace {

TEST(LanguageName, NamesTheLanguageAndTerritoryItKnowsAndShowsTheCodesOfOthers) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"en_US", "English (US)"},
      {"en_GB", "English (UK)"},
      {"de_CH", "German (Switzerland)"},
      {"fr", "French"},
      {"es_419", "Spanish (Latin America)"},
      {"pt_AO", "Portuguese (AO)"},
      {"tlh", "tlh"},
      {"xx_DE", "xx (Germany)"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(language_name(code), name) << code;
}

class InstalledDictionaries : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velumark-dictionaries-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Creates the folder with the named files and returns its path. The content is a mere filler,
  // because the search looks only at file names and at whether the files exist.
  std::string folder(const std::string& name, const std::vector<std::string>& files) {
    const auto path = root_ / name;
    std::filesystem::create_directories(path);
    for (const auto& file : files) std::ofstream(path / file) << "1\n";
    return path.string();
  }

  std::filesystem::path root_;
};

// "fr" lacks its ".aff" and "en_GB" its ".dic", so neither is listed; "en_US" lies in both folders
// and appears once. The last folder does not exist and must add nothing. The expected order
// follows the names, which puts "de_DE" (Germany) before "de_CH" (Switzerland).
TEST_F(InstalledDictionaries, ListsEachLanguageWithBothFilesOnceSortedByName) {
  const std::string user = folder("user", {"de_CH.dic", "de_CH.aff", "en_US.dic", "en_US.aff", "fr.dic"});
  const std::string system = folder("system", {"en_US.dic", "en_US.aff", "de_DE.dic", "de_DE.aff", "hyph_de_DE.dic",
                                               "de_DE_frami.dic", "de_DE_frami.aff", "en_GB.aff", "README.txt"});
  const std::vector<SpellingDictionary> expected{
      {"en_US", "English (US)"}, {"de_DE", "German (Germany)"}, {"de_CH", "German (Switzerland)"}};
  EXPECT_EQ(installed_dictionaries({user, system, (root_ / "missing").string()}), expected);
}

}  // namespace
}  // namespace velumark
