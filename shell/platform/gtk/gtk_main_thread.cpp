#include "shell/platform/gtk/gtk_main_thread.hpp"

#include <glib.h>

#include <memory>

namespace velumark::platform::gtk {
namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer task) {
  (*static_cast<Task*>(task))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer task) { std::unique_ptr<Task>(static_cast<Task*>(task)); }

}  // namespace

void run_on_main(std::function<void()> task) {
  // An idle source, never g_main_context_invoke: that runs the task right here when no thread owns the loop.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, std::make_unique<Task>(std::move(task)).release(), free_task);
}

}  // namespace velumark::platform::gtk
