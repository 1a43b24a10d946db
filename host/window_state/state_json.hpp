#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/window_state/saved_state.hpp"

namespace velumark {

/// The file's text: an object of label to record, the ten fields in their fixed order, two
/// spaces of indentation, no final line break.
[[nodiscard]] std::string window_state_json(const WindowStateCache& cache);

/// The cache held by a file's text; nothing when the text is not an object of complete, well-typed
/// records, since one bad record makes the whole file untrustworthy.
[[nodiscard]] std::optional<WindowStateCache> parse_window_state_json(std::string_view text);

}  // namespace velumark
