/*
 * Turns window queries into a saved state, either from an empty one or by refreshing an existing
 * record. Small helpers each copy one query's answer into its field and hand back a failure if
 * there is one, which ends the read at once. The refresh has to ask first whether the window is
 * maximized or minimized, because its geometry then is not the one to restore.
 */
#include "host/window_state/live_state.hpp"

#include <optional>

namespace velumark {
namespace {

// Empty means success, so callers can write "if (auto failure = ...)" and return it. On failure
// the field keeps its value.
template <typename T>
std::optional<Failure> take(const Result<T>& queried, T& field) {
  if (!queried.ok()) return Failure{queried.error()};
  field = queried.value();
  return std::nullopt;
}

std::optional<Failure> take_size(const WindowHandle& window, SavedWindowState& state) {
  const auto size = window.inner_size();
  if (!size.ok()) return Failure{size.error()};
  state.width = size.value().width;
  state.height = size.value().height;
  return std::nullopt;
}

std::optional<Failure> take_position(const WindowHandle& window, SavedWindowState& state) {
  const auto position = window.outer_position();
  if (!position.ok()) return Failure{position.error()};
  state.x = position.value().x;
  state.y = position.value().y;
  return std::nullopt;
}

// The state flags other than maximized, which the update reads earlier for its own use.
std::optional<Failure> take_flags(const WindowHandle& window, StateFlags flags, SavedWindowState& state) {
  if (flags.has_any(state_flags::fullscreen)) {
    if (auto failure = take(window.is_fullscreen(), state.fullscreen)) return failure;
  }
  if (flags.has_any(state_flags::decorations)) {
    if (auto failure = take(window.is_decorated(), state.decorated)) return failure;
  }
  if (flags.has_any(state_flags::visible)) {
    if (auto failure = take(window.is_visible(), state.visible)) return failure;
  }
  return std::nullopt;
}

// A window that was never shown or is being torn down may report 0 × 0; that is no size to restore.
std::optional<Failure> take_nonzero_size(const WindowHandle& window, SavedWindowState& state) {
  // Read into a scratch state, so a zero in either dimension leaves both saved ones as they were:
  // a live 0 × 800 does not touch a record of 1200 × 800.
  SavedWindowState live;
  if (auto failure = take_size(window, live)) return failure;
  if (live.width > 0 && live.height > 0) {
    state.width = live.width;
    state.height = live.height;
  }
  return std::nullopt;
}

}  // namespace

Result<SavedWindowState> read_live_state(const WindowHandle& window, StateFlags flags) {
  SavedWindowState state;
  if (flags.has_any(state_flags::size)) {
    // Takes the size as reported, even 0 × 0, since there is no earlier record to fall back on.
    if (auto failure = take_size(window, state)) return *failure;
  }
  if (flags.has_any(state_flags::position)) {
    if (auto failure = take_position(window, state)) return *failure;
  }
  if (flags.has_any(state_flags::maximized)) {
    if (auto failure = take(window.is_maximized(), state.maximized)) return *failure;
  }
  if (auto failure = take_flags(window, flags, state)) return *failure;
  return state;
}

// The record is a copy, so after a failure the caller's own one is not half updated.
Result<SavedWindowState> updated_from_live(SavedWindowState record, const WindowHandle& window, StateFlags flags) {
  using state_flags::position, state_flags::size;
  bool maximized = false;
  bool minimized = false;
  // Asked even when only size or position is registered, because the answer decides whether
  // geometry may be taken. The record's own flag changes only if maximized is registered.
  if (flags.has_any(size | position | state_flags::maximized)) {
    if (auto failure = take(window.is_maximized(), maximized)) return *failure;
  }
  if (flags.has_any(size | position)) {
    if (auto failure = take(window.is_minimized(), minimized)) return *failure;
  }
  if (flags.has_any(state_flags::maximized)) record.maximized = maximized;
  if (auto failure = take_flags(window, flags, record)) return *failure;
  // Example: a record of 1200 × 800 whose window is now maximized to 1920 × 1080 gets the
  // maximized flag but keeps 1200 × 800. The other flags must be taken above this return, or they
  // would be missed for such windows.
  if (maximized || minimized) return record;
  if (flags.has_any(size)) {
    if (auto failure = take_nonzero_size(window, record)) return *failure;
  }
  if (flags.has_any(position)) {
    if (auto failure = take_position(window, record)) return *failure;
  }
  return record;
}

}  // namespace velumark
