#pragma once

namespace velumark::menu_keys {

// The keys the menu shows, in GTK's accelerator syntax. The page's own keys (new note, editing) are only shown:
// bound in the menu, GTK would take them before the web view's editor does.
inline constexpr const char* new_note = "<Primary>n";
inline constexpr const char* undo = "<Primary>z";
inline constexpr const char* redo = "<Shift><Primary>z";
inline constexpr const char* cut = "<Primary>x";
inline constexpr const char* copy = "<Primary>c";
inline constexpr const char* paste = "<Primary>v";
inline constexpr const char* select_all = "<Primary>a";
// Bound in the menu: the page has no use for them.
inline constexpr const char* keyboard_shortcuts = "<Primary>question";
inline constexpr const char* quit = "<Primary>q";
inline constexpr const char* full_screen = "F11";

}  // namespace velumark::menu_keys
