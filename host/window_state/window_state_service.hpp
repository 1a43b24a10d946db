#pragma once

#include "core/host_service.hpp"
#include "core/post_to_main.hpp"
#include "host/window_state/tracker.hpp"

namespace velumark {

/// The window-state service on the request channel, "window_state": `filename`, `restore_state`
/// (argument `label`) and `save_window_state`. The permission set grants none of them to the page.
/// Loading at start-up and saving at exit come with it. The operations run on worker threads and
/// hand the window work to the main thread through `post_to_main`, waiting for its answer.
HostService window_state_service(WindowStateTracker& service, PostToMain post_to_main);

}  // namespace velumark
