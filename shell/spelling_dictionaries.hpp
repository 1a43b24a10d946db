#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velumark {

/// A spelling dictionary that the web view's checker (enchant, with its hunspell provider) can load.
struct SpellingDictionary {
  std::string code;  // "en_US", as the web view names its languages
  std::string name;  // "English (US)", for the menu
  bool operator==(const SpellingDictionary&) const = default;
};

/// Where enchant's hunspell provider looks for dictionaries: the user's own folder, then the system's.
std::vector<std::string> dictionary_folders(const std::string& user_config_dir);

/// The dictionaries in `folders` (a language's ".dic" beside its ".aff"), each code once, sorted by name.
std::vector<SpellingDictionary> installed_dictionaries(const std::vector<std::string>& folders);

/// A dictionary code's name as people say it: "English (US)", "German (Switzerland)"; a language or territory
/// that it does not know shows as its code ("tlh", "Portuguese (AO)").
std::string language_name(std::string_view code);

}  // namespace velumark
