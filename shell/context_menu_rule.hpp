#pragma once

#include <span>
#include <vector>

namespace velumark {

/// What an item of the web view's context menu does, as far as the shell tells items apart.
enum class MenuItemKind {
  separator,
  editing,   // cut, copy, paste, delete, select all
  spelling,  // a guess, "no guesses", ignore, learn
  copying,   // a link's, image's or medium's address or contents to the clipboard
  other,     // back, forward, reload, stop, opening or downloading a link, image or medium, inspecting
};

/// Which items of a context menu stay, in their order: every editing, spelling and copying item, and
/// nothing else, since every other item replaces the application page, opens another or fetches
/// from the network into the home folder. A separator stays only between two items that stay,
/// once.
std::vector<bool> kept_menu_items(std::span<const MenuItemKind> items);

}  // namespace velumark
