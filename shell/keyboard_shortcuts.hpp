#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velumark {

/// One line of the keyboard shortcuts the application lists (its shortcuts window, README.md, the man page).
struct KeyboardShortcut {
  std::string_view group;         // the heading it stands under
  std::string_view accelerators;  // GTK's accelerator syntax; alternatives separated by spaces
  std::string_view title;
};

/// Every key the application answers to, in the order they are listed.
std::span<const KeyboardShortcut> keyboard_shortcuts();

/// How the documents write `accelerators`: "<Primary>equal <Primary>plus" is "Ctrl+= or Ctrl++".
std::string key_label(std::string_view accelerators);

}  // namespace velumark
