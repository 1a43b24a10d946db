/*
 * Feeds JSON texts to read_view_settings and compares both the settings and the exact problem
 * lines. Each test is a table of cases run by one loop, with the case's JSON printed on a failure.
 * The messages are spelled out in full, so a change to their wording in the reader has to be made
 * here too.
 */
#include "shell/view_settings.hpp"

#include <gtest/gtest.h>

namespace velumark {
namespace {

// Covers the zoom level and the spell-checking flag together, to show that one refused member
// leaves the other in force: with "spellChecking" 0 and "zoomLevel" 2 the zoom is still 2.
TEST(ReadViewSettings, TakeValidValuesAndFallBackToTheDefaultsWithAProblemForOthers) {
  struct Case {
    const char* members;
    double zoom_level;
    bool spell_checking;
    std::vector<std::string> problems;
  };
  // Absent keys and the page's own keys give no problem, while null counts as a value and gives
  // one. 0.5 and 3 are accepted as the ends of the range, and 0.49 falls just outside it.
  const std::vector<Case> cases{
      {R"({})", 1.0, true, {}},
      {R"({"leftPanelWidth": 320, "theme": "dark"})", 1.0, true, {}},
      {R"({"zoomLevel": 1.25, "spellChecking": false})", 1.25, false, {}},
      {R"({"zoomLevel": 0.5})", 0.5, true, {}},
      {R"({"zoomLevel": 3})", 3.0, true, {}},
      {R"({"zoomLevel": 1.17})", 1.17, true, {}},
      {R"({"zoomLevel": 0.49, "spellChecking": true})",
       1.0,
       true,
       {"config.json: zoomLevel 0.49 is no zoom factor from 0.5 to 3; the page is shown at 100 %"}},
      {R"({"zoomLevel": 40})",
       1.0,
       true,
       {"config.json: zoomLevel 40 is no zoom factor from 0.5 to 3; the page is shown at 100 %"}},
      {R"({"zoomLevel": -1})",
       1.0,
       true,
       {"config.json: zoomLevel -1 is no zoom factor from 0.5 to 3; the page is shown at 100 %"}},
      {R"({"zoomLevel": "125%"})",
       1.0,
       true,
       {"config.json: zoomLevel \"125%\" is no zoom factor from 0.5 to 3; the page is shown at 100 %"}},
      {R"({"zoomLevel": null, "spellChecking": null})",
       1.0,
       true,
       {"config.json: zoomLevel null is no zoom factor from 0.5 to 3; the page is shown at 100 %",
        "config.json: spellChecking null is neither true nor false; spelling is checked"}},
      {R"({"zoomLevel": [1.5], "spellChecking": "no"})",
       1.0,
       true,
       {"config.json: zoomLevel [1.5] is no zoom factor from 0.5 to 3; the page is shown at 100 %",
        "config.json: spellChecking \"no\" is neither true nor false; spelling is checked"}},
      {R"({"spellChecking": 0, "zoomLevel": 2})",
       2.0,
       true,
       {"config.json: spellChecking 0 is neither true nor false; spelling is checked"}},
  };
  for (const auto& c : cases) {
    // parse throws on malformed text, so a slip in a case's JSON fails the test instead of passing
    // as an empty file.
    const auto read = read_view_settings(nlohmann::json::parse(c.members));
    EXPECT_DOUBLE_EQ(read.settings.zoom_level, c.zoom_level) << c.members;
    EXPECT_EQ(read.settings.spell_checking, c.spell_checking) << c.members;
    // The order counts: the zoom problem comes before the spell-checking one, because the reader
    // looks the keys up in that order and not in the file's.
    EXPECT_EQ(read.problems, c.problems) << c.members;
  }
}

// An absent list and a refused one both leave the languages empty, so only the problem line tells
// them apart.
TEST(ReadViewSettings, TakeSpellingLanguagesOnlyAsANonEmptyListOfDictionaryCodes) {
  struct Case {
    const char* members;
    std::vector<std::string> languages;
    std::vector<std::string> problems;
  };
  // A std::string, because the cases append it to literals with +, which two literals do not
  // allow.
  const std::string fallback = "; the locale's dictionary is used";
  // Accepted lists keep the order of the file. The refused ones show each condition failing: no
  // array, an empty array, an element that is no string, and a string that is no code. Messages
  // quote the value in compact form, so ["de_DE", 7] is expected without the space after the
  // comma.
  const std::vector<Case> cases{
      {R"({"zoomLevel": 2})", {}, {}},
      {R"({"spellingLanguages": ["de_DE"]})", {"de_DE"}, {}},
      {R"({"spellingLanguages": ["en_US", "de_DE", "fr", "es_419"]})", {"en_US", "de_DE", "fr", "es_419"}, {}},
      {R"({"spellingLanguages": "de_DE"})",
       {},
       {"config.json: spellingLanguages \"de_DE\" is no list of dictionary codes" + fallback}},
      {R"({"spellingLanguages": {"de_DE": true}})",
       {},
       {"config.json: spellingLanguages {\"de_DE\":true} is no list of dictionary codes" + fallback}},
      {R"({"spellingLanguages": null})",
       {},
       {"config.json: spellingLanguages null is no list of dictionary codes" + fallback}},
      {R"({"spellingLanguages": []})",
       {},
       {"config.json: spellingLanguages [] is no list of dictionary codes" + fallback}},
      {R"({"spellingLanguages": ["de_DE", 7]})",
       {},
       {"config.json: spellingLanguages [\"de_DE\",7] is no list of dictionary codes" + fallback}},
      {R"({"spellingLanguages": [["de_DE"]]})",
       {},
       {"config.json: spellingLanguages [[\"de_DE\"]] is no list of dictionary codes" + fallback}},
      {R"({"spellingLanguages": ["de_DE", "German"]})",
       {},
       {"config.json: spellingLanguages [\"de_DE\",\"German\"] is no list of dictionary codes" + fallback}},
      {R"({"spellingLanguages": ["../../en_US"]})",
       {},
       {"config.json: spellingLanguages [\"../../en_US\"] is no list of dictionary codes" + fallback}},
      {R"({"spellingLanguages": ["de-DE", ""]})",
       {},
       {"config.json: spellingLanguages [\"de-DE\",\"\"] is no list of dictionary codes" + fallback}},
  };
  for (const auto& c : cases) {
    const auto read = read_view_settings(nlohmann::json::parse(c.members));
    // For the refused lists this also shows that no part is kept: "de_DE" before a 7 does not
    // survive.
    EXPECT_EQ(read.settings.spelling_languages, c.languages) << c.members;
    EXPECT_EQ(read.problems, c.problems) << c.members;
  }
}

}  // namespace
}  // namespace velumark
