/*
 * Reads the shell's three keys out of the parsed settings file. Each key is handled on its own: a
 * valid value replaces the default in `read.settings`, and an unusable one leaves the default and
 * adds a line to `read.problems`. One bad member therefore never costs the others.
 */
#include "shell/view_settings.hpp"

#include <algorithm>

#include "shell/spelling_languages.hpp"
#include "shell/zoom_steps.hpp"

namespace velumark {
namespace {

// dump writes the value as JSON, so a string keeps its quotes in the message and can be told from
// a number.
std::string problem(std::string_view key, const nlohmann::json& value, std::string_view what) {
  return std::string(settings_file) + ": " + std::string(key) + " " + value.dump() + " " + std::string(what);
}

// all_of holds for an empty list, hence the separate test for one. is_string comes first because
// get would throw on another type.
bool names_languages(const nlohmann::json& value) {
  return value.is_array() && !value.empty() && std::ranges::all_of(value, [](const nlohmann::json& code) {
           return code.is_string() && names_a_language(code.get<std::string>());
         });
}

}  // namespace

ReadViewSettings read_view_settings(const nlohmann::json& members) {
  ReadViewSettings read;
  if (const auto zoom = members.find(std::string(zoom_level_key)); zoom != members.end()) {
    // The type is tested before get, which throws on a string or null. Both limits are allowed,
    // and a level between two steps, such as 1.17, is kept as it is.
    if (zoom->is_number() && zoom->get<double>() >= min_zoom && zoom->get<double>() <= max_zoom) {
      read.settings.zoom_level = zoom->get<double>();
    } else {
      read.problems.push_back(
          problem(zoom_level_key, *zoom, "is no zoom factor from 0.5 to 3; the page is shown at 100 %"));
    }
  }
  if (const auto spelling = members.find(std::string(spell_checking_key)); spelling != members.end()) {
    if (spelling->is_boolean()) {
      read.settings.spell_checking = spelling->get<bool>();
    } else {
      read.problems.push_back(problem(spell_checking_key, *spelling, "is neither true nor false; spelling is checked"));
    }
  }
  if (const auto languages = members.find(std::string(spelling_languages_key)); languages != members.end()) {
    // A single bad code refuses the whole list, so ["de_DE", "German"] gives no languages at all.
    if (names_languages(*languages)) {
      read.settings.spelling_languages = languages->get<std::vector<std::string>>();
    } else {
      read.problems.push_back(problem(spelling_languages_key, *languages,
                                      "is no list of dictionary codes; the locale's dictionary is used"));
    }
  }
  return read;
}

}  // namespace velumark
