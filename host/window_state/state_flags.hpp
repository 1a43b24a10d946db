#pragma once

#include <cstdint>

namespace velumark {

/// Which parts of a window's state are remembered; the bit values are fixed by the saved format.
struct StateFlags {
  std::uint32_t bits = 0;

  /// True when any of the given flags is registered.
  [[nodiscard]] constexpr bool has_any(StateFlags flags) const { return (bits & flags.bits) != 0; }
  [[nodiscard]] constexpr StateFlags operator|(StateFlags other) const { return {bits | other.bits}; }
};

namespace state_flags {
inline constexpr StateFlags size{1};
inline constexpr StateFlags position{2};
inline constexpr StateFlags maximized{4};
inline constexpr StateFlags visible{8};
inline constexpr StateFlags decorations{16};
inline constexpr StateFlags fullscreen{32};
inline constexpr StateFlags all{63};
}  // namespace state_flags

}  // namespace velumark
