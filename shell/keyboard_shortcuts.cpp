/*
 * Holds the list of keyboard shortcuts and turns GTK accelerator strings into the labels people
 * read. A label is built in three layers: alternatives are split at spaces, each alternative into
 * successive keys at "&", and each key into modifiers and a name.
 */
#include "shell/keyboard_shortcuts.hpp"

#include <array>
#include <cctype>
#include <utility>

#include "shell/menu_keys.hpp"

namespace velumark {
namespace {

constexpr std::string_view notes = "Notes";
constexpr std::string_view editing = "Editing";
constexpr std::string_view view = "View";
constexpr std::string_view application = "Application";

// The order here is the order of listing. Keys that the menu shows too come from menu_keys, so a
// change there reaches both.
constexpr std::array shortcuts{
    KeyboardShortcut{notes, menu_keys::new_note, "New note"},
    KeyboardShortcut{notes, "<Primary>k", "Focus the search box"},
    KeyboardShortcut{notes, "Return", "Open the selected note"},
    KeyboardShortcut{notes, "Escape", "Close the editor, or clear the search"},
    KeyboardShortcut{editing, menu_keys::undo, "Undo"},
    KeyboardShortcut{editing, menu_keys::redo, "Redo"},
    KeyboardShortcut{editing, menu_keys::cut, "Cut"},
    KeyboardShortcut{editing, menu_keys::copy, "Copy"},
    KeyboardShortcut{editing, menu_keys::paste, "Paste"},
    KeyboardShortcut{editing, menu_keys::select_all, "Select all"},
    KeyboardShortcut{editing, "bracketleft&bracketleft", "Link to a note"},
    KeyboardShortcut{view, "<Primary>equal <Primary>plus", "Zoom in"},
    KeyboardShortcut{view, "<Primary>minus", "Zoom out"},
    KeyboardShortcut{view, "<Primary>0", "Actual size"},
    KeyboardShortcut{view, menu_keys::full_screen, "Full screen"},
    KeyboardShortcut{application, menu_keys::keyboard_shortcuts, "Keyboard shortcuts"},
    KeyboardShortcut{application, menu_keys::quit, "Quit"},
};

// Primary and Control are both written as Ctrl, which suits platforms where GTK's primary modifier
// is the Control key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> modifiers{{
    {"<Primary>", "Ctrl+"},
    {"<Control>", "Ctrl+"},
    {"<Shift>", "Shift+"},
    {"<Alt>", "Alt+"},
    {"<Super>", "Super+"},
}};

// Looked up by the whole name left once the modifiers are gone; a name missing here, such as F11,
// is shown as it stands.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> key_names{{
    {"bracketleft", "["},
    {"equal", "="},
    {"plus", "+"},
    {"minus", "-"},
    {"question", "?"},
    {"Return", "Enter"},
    {"Escape", "Escape"},
}};

// Strips modifiers from the front until a full pass finds none, adding each label in the order
// written. Shift, Primary and z therefore give "Shift+Ctrl+Z", although Primary comes before Shift
// in the table.
std::string one_key(std::string_view accelerator) {
  std::string label;
  bool matched = true;
  while (matched) {
    matched = false;
    for (const auto& [modifier, shown] : modifiers) {
      if (!accelerator.starts_with(modifier)) continue;
      label += shown;
      accelerator.remove_prefix(modifier.size());
      matched = true;
    }
  }
  for (const auto& [name, shown] : key_names) {
    if (accelerator == name) return label + std::string(shown);
  }
  // A single character is a letter, digit or sign: "k" becomes "K" and "0" stays. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  if (accelerator.size() == 1)
    return label + static_cast<char>(std::toupper(static_cast<unsigned char>(accelerator[0])));
  return label + std::string(accelerator);
}

// Keys pressed one after the other are joined by "&", and written side by side.
std::string one_label(std::string_view sequence) {
  std::string label;
  // "bracketleft&bracketleft" adds "[" here and the last "[" after the loop, giving "[[".
  for (auto amp = sequence.find('&'); amp != std::string_view::npos; amp = sequence.find('&')) {
    label += one_key(sequence.substr(0, amp));
    sequence.remove_prefix(amp + 1);
  }
  return label + one_key(sequence);
}

}  // namespace

// The span views a constant with static storage, so callers may keep it.
std::span<const KeyboardShortcut> keyboard_shortcuts() { return shortcuts; }

std::string key_label(std::string_view accelerators) {
  std::string label;
  while (!accelerators.empty()) {
    const auto space = accelerators.find(' ');
    if (!label.empty()) label += " or ";
    label += one_label(accelerators.substr(0, space));
    // The last alternative has no space after it, so exactly the rest is removed; removing more
    // than the view holds would be undefined.
    accelerators.remove_prefix(space == std::string_view::npos ? accelerators.size() : space + 1);
  }
  return label;
}

}  // namespace velumark
