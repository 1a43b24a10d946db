#pragma once

#include <webkit2/webkit2.h>

#include <glib.h>

#include <string>

namespace velumark::platform::gtk {

/// The body of a scheme request; older WebKitGTK releases do not hand it to the application.
inline GInputStream* request_body(WebKitURISchemeRequest* request) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  return webkit_uri_scheme_request_get_http_body(request);
#else
  (void)request;
  return nullptr;
#endif
}

}  // namespace velumark::platform::gtk

namespace velumark::platform::gtk {

/// Runs a script in the page and ignores its result.
inline void run_script(WebKitWebView* view, const std::string& script) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
#else
  webkit_web_view_run_javascript(view, script.c_str(), nullptr, nullptr, nullptr);
#endif
}

}  // namespace velumark::platform::gtk
