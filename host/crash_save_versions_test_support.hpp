#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "host/window_state/saved_state.hpp"

namespace velumark::crash_save {

// The two contents the save loop writes in turn (`version` 0 or 1), one pair per saved file. Each
// is large, so that a kill lands inside a write far more often than between two.

inline constexpr std::size_t note_size = 1024 * 1024;

/// A note of `note_size` bytes; the two versions differ in every line.
inline std::string note_text(int version) {
  const std::string line =
      version == 0 ? "- [ ] the old text of a long note, line " : "- [x] THE NEW TEXT, ANOTHER LENGTH: ";
  std::string text;
  for (int number = 0; text.size() < note_size; ++number) text += line + std::to_string(number) + "\n";
  text.resize(note_size);
  return text;
}

/// The settings key the loop sets.
inline constexpr const char* config_key = "recentFolders";

/// Recent folders with long paths: long strings, so writing the file takes the time, not making its text.
inline nlohmann::json config_value(int version) {
  nlohmann::json folders = nlohmann::json::array();
  for (int number = 0; number < 16; ++number) {
    const std::string name = (version == 0 ? "notes-" : "other notes ") + std::to_string(number);
    folders.push_back({{"name", name},
                       {"path", "/home/user/" + std::string(16 * 1024, version == 0 ? 'a' : 'b') + name},
                       {"lastOpened", 1714550400000 + number}});
  }
  return folders;
}

/// Windows with long labels, for the same reason as the long folder paths.
inline WindowStateCache window_cache(int version) {
  WindowStateCache cache;
  for (int number = 0; number < 16; ++number) {
    const auto offset = static_cast<std::int32_t>(number * (version == 0 ? 1 : 7));
    cache[std::string(16 * 1024, version == 0 ? 'w' : 'v') + std::to_string(number)] =
        SavedWindowState{.width = 1200u + static_cast<std::uint32_t>(version),
                         .height = 800,
                         .x = offset,
                         .y = -offset,
                         .prev_x = offset,
                         .prev_y = offset,
                         .maximized = version == 1,
                         .visible = true,
                         .decorated = true,
                         .fullscreen = false};
  }
  return cache;
}

}  // namespace velumark::crash_save
