#pragma once

#include <functional>

namespace velumark::platform::gtk {

/// Queues a task for the GTK main loop; safe from any thread. Once the loop has ended, tasks are
/// dropped rather than run on the calling thread, which GTK and WebKit would not allow.
void run_on_main(std::function<void()> task);

}  // namespace velumark::platform::gtk
