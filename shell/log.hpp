#pragma once

#include <string_view>

namespace velumark {

/// Debug-level trace; compiled in only for debug builds, so release builds print nothing.
void log_debug(std::string_view message);

}  // namespace velumark
