/*
 * Writes messages to std::clog if VELUMARK_DEBUG_LOG is defined, otherwise discards them.
 */
#include "shell/log.hpp"

#include <iostream>

namespace velumark {

void log_debug([[maybe_unused]] std::string_view message) {
#ifdef VELUMARK_DEBUG_LOG
  std::clog << "[debug] " << message << '\n';
#endif
}

}  // namespace velumark
