#pragma once

namespace velumark {

/// Starts the application, runs it until it exits, and ends the process with its status.
[[noreturn]] void run();

}  // namespace velumark
