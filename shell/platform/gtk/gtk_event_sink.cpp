/*
 * Carries host events into the pages as scripts. An event is turned into script text on the
 * calling thread, then queued for the main thread, where it runs in each registered view that
 * shows a page of the shell's.
 */
#include "shell/platform/gtk/gtk_event_sink.hpp"

#include <algorithm>
#include <string_view>

#include "core/main_thread.hpp"
#include "shell/platform/gtk/gtk_main_thread.hpp"
#include "shell/platform/gtk/gtk_page_script.hpp"

namespace velumark::platform::gtk {
namespace {

// The closing slash matters: without it, an address whose host merely begins with "localhost"
// would match as well.
constexpr std::string_view own_pages = "velumark://localhost/";

// JSON text is a JavaScript literal, so the event and payload need no further quoting.
std::string listener_call(const std::string& event, const nlohmann::ordered_json& payload) {
  const std::string name = nlohmann::json(event).dump();
  // A page without the bridge, or a listener id with no function behind it any more, is passed
  // over without an error.
  return "(() => { const bridge = window.__VELUMARK__; if (!bridge) return; for (const id of bridge.event.listeners(" +
         name + ")) { const listener = window['_' + id]; if (listener) listener({ event: " + name +
         ", payload: " + payload.dump() + " }); } })();";
}

}  // namespace

void GtkEventSink::add_view(WebKitWebView* view) {
  assert_main_thread();
  views_.push_back(view);
  // The list holds plain pointers without a reference, so a destroyed view has to leave it before
  // the next delivery.
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* gone, gpointer self) {
                     std::erase(static_cast<GtkEventSink*>(self)->views_, WEBKIT_WEB_VIEW(gone));
                   }),
                   this);
}

void GtkEventSink::emit(const std::string& event, const nlohmann::ordered_json& payload) {
  run_on_main([this, script = listener_call(event, payload)] { deliver(script); });
}

void GtkEventSink::deliver(const std::string& script) {
  assert_main_thread();
  for (WebKitWebView* view : views_) {
    // Settings travel only to pages the shell served.
    const char* shown = webkit_web_view_get_uri(view);
    if (shown != nullptr && std::string_view(shown).starts_with(own_pages)) run_script(view, script);
  }
}

}  // namespace velumark::platform::gtk
