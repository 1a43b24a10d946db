/*
 * Finds the hunspell dictionaries on disk and gives each a readable name. The folders are walked
 * in the order given, file names are filtered by names_a_language, and language_name builds the
 * label by looking up both halves of the code in two constant tables. The result holds codes and
 * names but no paths, so a code found in two folders is a single entry.
 */
#include "shell/spelling_dictionaries.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "shell/spelling_languages.hpp"

namespace velumark {
namespace {

// The languages and territories of the dictionaries Debian packages; others show their codes.
const std::map<std::string_view, std::string_view> languages{
    {"af", "Afrikaans"},
    {"an", "Aragonese"},
    {"ar", "Arabic"},
    {"be", "Belarusian"},
    {"bg", "Bulgarian"},
    {"bn", "Bengali"},
    {"br", "Breton"},
    {"bs", "Bosnian"},
    {"ca", "Catalan"},
    {"cs", "Czech"},
    {"da", "Danish"},
    {"de", "German"},
    {"el", "Greek"},
    {"en", "English"},
    {"eo", "Esperanto"},
    {"es", "Spanish"},
    {"et", "Estonian"},
    {"eu", "Basque"},
    {"fo", "Faroese"},
    {"fr", "French"},
    {"gd", "Gaelic"},
    {"gl", "Galician"},
    {"gu", "Gujarati"},
    {"he", "Hebrew"},
    {"hi", "Hindi"},
    {"hr", "Croatian"},
    {"hu", "Hungarian"},
    {"id", "Indonesian"},
    {"is", "Icelandic"},
    {"it", "Italian"},
    {"kk", "Kazakh"},
    {"ko", "Korean"},
    {"lt", "Lithuanian"},
    {"lv", "Latvian"},
    {"ml", "Malayalam"},
    {"mn", "Mongolian"},
    {"nb", "Norwegian Bokmål"},
    {"ne", "Nepali"},
    {"nl", "Dutch"},
    {"nn", "Norwegian Nynorsk"},
    {"oc", "Occitan"},
    {"pl", "Polish"},
    {"pt", "Portuguese"},
    {"ro", "Romanian"},
    {"ru", "Russian"},
    {"si", "Sinhala"},
    {"sk", "Slovak"},
    {"sl", "Slovenian"},
    {"sr", "Serbian"},
    {"sv", "Swedish"},
    {"sw", "Swahili"},
    {"te", "Telugu"},
    {"th", "Thai"},
    {"tr", "Turkish"},
    {"uk", "Ukrainian"},
    {"uz", "Uzbek"},
    {"vi", "Vietnamese"},
};
// Keyed by what follows the underscore in a code, so the three-digit region "419" stands beside
// the two-letter countries.
const std::map<std::string_view, std::string_view> territories{
    {"419", "Latin America"},
    {"AR", "Argentina"},
    {"AT", "Austria"},
    {"AU", "Australia"},
    {"BE", "Belgium"},
    {"BR", "Brazil"},
    {"CA", "Canada"},
    {"CH", "Switzerland"},
    {"CL", "Chile"},
    {"CO", "Colombia"},
    {"DE", "Germany"},
    {"ES", "Spain"},
    {"FI", "Finland"},
    {"FR", "France"},
    {"GB", "UK"},
    {"IE", "Ireland"},
    {"IN", "India"},
    {"IT", "Italy"},
    {"LI", "Liechtenstein"},
    {"LU", "Luxembourg"},
    {"MX", "Mexico"},
    {"NL", "Netherlands"},
    {"NO", "Norway"},
    {"NZ", "New Zealand"},
    {"PE", "Peru"},
    {"PT", "Portugal"},
    {"SE", "Sweden"},
    {"US", "US"},
    {"VE", "Venezuela"},
    {"ZA", "South Africa"},
};

// Falls back to the code itself when the table lacks it. The view returned then points into the
// caller's text, so it must be copied before that text goes away, as language_name does.
std::string_view named(const std::map<std::string_view, std::string_view>& names, std::string_view code) {
  const auto found = names.find(code);
  return found != names.end() ? found->second : code;
}

}  // namespace

// Only joins the paths; neither folder needs to exist, since installed_dictionaries passes over
// one that it cannot open.
std::vector<std::string> dictionary_folders(const std::string& user_config_dir) {
  return {user_config_dir + "/enchant/hunspell", "/usr/share/hunspell"};
}

std::vector<SpellingDictionary> installed_dictionaries(const std::vector<std::string>& folders) {
  std::vector<SpellingDictionary> found;
  for (const auto& folder : folders) {
    std::error_code error;
    // With an error code to fill, a folder that is missing or cannot be opened gives an empty
    // range instead of an exception, and the next folder is tried.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::filesystem::path& path = entry.path();
      const std::string code = path.stem().string();
      // The name check also drops files that are no plain language dictionary: "hyph_de_DE" starts
      // with four letters, and "de_DE_frami" leaves "DE_frami" as its territory.
      if (path.extension() != ".dic" || !names_a_language(code)) continue;
      // replace_extension changes the path in place, so it works on a copy. A check that fails
      // with an error counts as a missing file.
      if (!std::filesystem::exists(std::filesystem::path(path).replace_extension(".aff"), error)) continue;
      // `found` spans all folders, so this also catches a code already met in an earlier one.
      if (std::ranges::any_of(found, [&code](const SpellingDictionary& known) { return known.code == code; })) continue;
      found.push_back({code, language_name(code)});
    }
  }
  // Directory order is unspecified; sorting by name makes the result repeatable.
  std::ranges::sort(found, {}, &SpellingDictionary::name);
  return found;
}

std::string language_name(std::string_view code) {
  const auto separator = code.find('_');
  // Without an underscore `separator` is npos and substr takes the whole code, so "fr" gives
  // "French".
  std::string name(named(languages, code.substr(0, separator)));
  // For "pt_AO" the language is known and the territory is not, which gives "Portuguese (AO)".
  if (separator != std::string_view::npos)
    name += " (" + std::string(named(territories, code.substr(separator + 1))) + ")";
  return name;
}

}  // namespace velumark
