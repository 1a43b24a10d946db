#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velumark {

/// How the page is shown, as the user left it; kept beside the page's own keys in its settings file.
struct ViewSettings {
  double zoom_level = 1.0;
  bool spell_checking = true;
  std::vector<std::string> spelling_languages;  // the dictionaries chosen; none: the locale's
};

/// The page's settings file and the shell's keys in it.
inline constexpr std::string_view settings_file = "config.json";
inline constexpr std::string_view zoom_level_key = "zoomLevel";
inline constexpr std::string_view spell_checking_key = "spellChecking";
inline constexpr std::string_view spelling_languages_key = "spellingLanguages";

/// The view settings that the settings file's members give, and a line for each member that gave none.
struct ReadViewSettings {
  ViewSettings settings;
  std::vector<std::string> problems;
};

/// Takes the shell's keys from the file's members: an absent key gives its default, and so does a zoom level
/// that is not a number within the zoom steps, a spell-checking flag that is not a boolean, or spelling languages
/// that are not a non-empty list of dictionary codes, with a problem.
ReadViewSettings read_view_settings(const nlohmann::json& members);

}  // namespace velumark
