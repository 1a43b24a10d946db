#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "host/common/event_sink.hpp"

namespace velumark::platform::gtk {

/// Hands host events to the listeners that the shell's own pages registered with the bridge.
class GtkEventSink final : public EventSink {
 public:
  /// Main thread only; a view is forgotten when it is destroyed.
  void add_view(WebKitWebView* view);

  void emit(const std::string& event, const nlohmann::ordered_json& payload) override;

 private:
  void deliver(const std::string& script);

  std::vector<WebKitWebView*> views_;  // touched on the main thread only
};

}  // namespace velumark::platform::gtk
