#pragma once

namespace velumark {

/// Whether the caller runs on the thread that started the process, where the event loop runs.
[[nodiscard]] bool on_main_thread();

/// Window and web-view work belongs on the main thread; elsewhere GTK fails later and far from the
/// cause, so a debug build stops right here. A release build checks nothing.
void assert_main_thread();

}  // namespace velumark
