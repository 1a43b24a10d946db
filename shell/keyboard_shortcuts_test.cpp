/*
 * Keeps the shortcut list, the README and the man page in step. Each document is reduced to a list
 * of key labels and compared with the labels made from the list itself. Wording, order and number
 * must all agree, so a new or moved shortcut has to be changed in both documents too.
 */
#include "shell/keyboard_shortcuts.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace velumark {
namespace {

std::vector<std::string> lines_of(const char* path) {
  // A file that cannot be opened yields no lines, which shows up later as a mismatch with the
  // list.
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> listed_labels() {
  std::vector<std::string> labels;
  for (const auto& shortcut : keyboard_shortcuts()) labels.push_back(key_label(shortcut.accelerators));
  return labels;
}

// The first column of the table under "## Keyboard shortcuts", below its header and rule.
std::vector<std::string> readme_keys() {
  const auto lines = lines_of(VELUMARK_README);
  std::vector<std::string> keys;
  bool in_section = false;
  for (const auto& line : lines) {
    // Every second-level heading sets the flag again, so the section ends at the next one.
    if (line.starts_with("## ")) in_section = line == "## Keyboard shortcuts";
    if (!in_section || !line.starts_with("| ") || line.starts_with("| keys |")) continue;
    // In "| Ctrl+N | New note |" the next " |" is at index 8, so 6 characters from index 2 are
    // taken: "Ctrl+N".
    keys.push_back(line.substr(2, line.find(" |", 2) - 2));
  }
  return keys;
}

// The tagged paragraphs of the KEYS section: `.B key`, or `.BR key " or " key`, with roff's escaped minus.
std::vector<std::string> man_page_keys() {
  const auto lines = lines_of(VELUMARK_MAN_PAGE);
  std::vector<std::string> keys;
  bool in_section = false;
  bool after_tag = false;
  for (const auto& line : lines) {
    if (line.starts_with(".SH ")) in_section = line == ".SH KEYS";
    // Tests the flag left by the previous line, before it is updated below, so only the line right
    // after ".TP" is read as a key.
    if (in_section && after_tag) {
      std::string key = std::regex_replace(line, std::regex(R"(^\.BR? )"), "");
      // Turns the quoted separator of a .BR line into the plain " or " that key_label writes.
      key = std::regex_replace(key, std::regex(R"( " or " )"), " or ");
      keys.push_back(std::regex_replace(key, std::regex(R"(\\-)"), "-"));
    }
    after_tag = in_section && line == ".TP";
  }
  return keys;
}

TEST(KeyboardShortcuts, AreTheKeysTheReadmeAndTheManPageList) {
  const auto listed = listed_labels();
  // Without this, empty lists on all sides would compare equal.
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(readme_keys(), listed);
  EXPECT_EQ(man_page_keys(), listed);
}

// Covers modifier order, alternatives, named keys, a name shown unchanged and keys pressed in
// sequence.
TEST(KeyboardShortcuts, LabelAcceleratorsAsTheDocumentsWriteThem) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"<Primary>n", "Ctrl+N"},
      {"<Shift><Primary>z", "Shift+Ctrl+Z"},
      {"<Primary>equal <Primary>plus", "Ctrl+= or Ctrl++"},
      {"<Primary>minus", "Ctrl+-"},
      {"<Primary>question", "Ctrl+?"},
      {"Return", "Enter"},
      {"F11", "F11"},
      {"bracketleft&bracketleft", "[["},
  };
  for (const auto& [accelerators, label] : cases) EXPECT_EQ(key_label(accelerators), label) << accelerators;
}

}  // namespace
}  // namespace velumark
