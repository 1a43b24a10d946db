#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/platform/scheme_request.hpp"

namespace velumark::platform::gtk {

/// Where the web view keeps its storage (localStorage, IndexedDB) so it outlives a run.
struct WebStorageDirs {
  std::string data;
  std::string cache;
};

/// A web context serving the shell's scheme through `handler`, with persistent storage.
/// The handler must outlive the context.
WebKitWebContext* make_web_context(const WebStorageDirs& dirs, SchemeHandler* handler);

/// A web view in `context` for the window labelled `label`, with the bridge injected into the shell's pages.
/// It never leaves the shell's scheme, and never the application page once it showed it: web
/// addresses the user chose open in the desktop's browser (see `decide_navigation`).
GtkWidget* make_web_view(WebKitWebContext* context, const std::string& label, const std::string& bridge_script);

/// The label of the window a web view belongs to.
std::string window_label_of(WebKitWebView* view);

}  // namespace velumark::platform::gtk
