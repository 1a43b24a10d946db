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

namespace velumark::platform::gtk {

/// Runs `body` as an async function in the page and calls `done` once its promise settled.
inline void call_async_script(WebKitWebView* view, const char* body, GAsyncReadyCallback done, gpointer data) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, done, data);
#else
  webkit_web_view_run_javascript(view, body, nullptr, done, data);
#endif
}

/// Collects the outcome of `call_async_script`; a failed script counts as settled.
inline void finish_script_call(WebKitWebView* view, GAsyncResult* result) {
  GError* error = nullptr;
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
  if (value != nullptr) g_object_unref(value);
#else
  WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(view, result, &error);
  if (value != nullptr) webkit_javascript_result_unref(value);
#endif
  if (error != nullptr) g_error_free(error);
}

}  // namespace velumark::platform::gtk
