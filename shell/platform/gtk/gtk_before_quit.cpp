/*
 * Asks the page to save before it is left, and acts on whichever comes first, its answer or a
 * deadline. The timer and the script callback share one Pending, each through its own
 * heap-allocated shared_ptr, so the state lives until both have let go.
 */
#include "shell/platform/gtk/gtk_before_quit.hpp"

#include <memory>
#include <utility>

#include "shell/platform/gtk/gtk_page_script.hpp"

namespace velumark::platform::gtk {
namespace {

constexpr guint answer_deadline_ms = 5000;
constexpr const char* save_call =
    "const save = window.velumarkBeforeQuit; return typeof save === 'function' ? await save() : true;";

struct Pending {
  std::function<void()> then;
  std::function<void()> stay;
  guint deadline = 0;
  bool done = false;

  // The first outcome wins; a late answer after the deadline changes nothing.
  void finish(const bool leave) {
    if (done) return;
    done = true;
    leave ? then() : stay();
  }
};

using Shared = std::shared_ptr<Pending>;

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Shared> pending(static_cast<Shared*>(data));
  const bool declined = finish_script_call_declined(WEBKIT_WEB_VIEW(view), result);
  // Removing the timer also runs free_shared, which drops the timer's reference; the one held here
  // keeps the state alive for finish.
  if ((*pending)->deadline != 0) g_source_remove(std::exchange((*pending)->deadline, 0U));
  (*pending)->finish(!declined);
}

gboolean on_deadline(gpointer data) {
  auto& pending = *static_cast<Shared*>(data);
  // The source ends when this callback returns, so its id is cleared to keep on_answer from
  // removing it again.
  pending->deadline = 0;
  pending->finish(true);
  return G_SOURCE_REMOVE;
}

void free_shared(gpointer data) { std::unique_ptr<Shared>(static_cast<Shared*>(data)); }

}  // namespace

void save_page_then(WebKitWebView* view, std::function<void()> then, std::function<void()> stay) {
  auto pending = std::make_shared<Pending>();
  pending->then = std::move(then);
  pending->stay = std::move(stay);
  pending->deadline = g_timeout_add_full(G_PRIORITY_DEFAULT, answer_deadline_ms, on_deadline,
                                         std::make_unique<Shared>(pending).release(), free_shared);
  call_async_script(view, save_call, on_answer, std::make_unique<Shared>(pending).release());
}

}  // namespace velumark::platform::gtk
