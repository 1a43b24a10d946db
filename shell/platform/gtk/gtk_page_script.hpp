#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <string>

namespace velumark::platform::gtk {

/// Runs a script in the page and ignores its result.
inline void run_script(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

/// Runs `body` as an async function in the page and calls `done` once its promise settled.
inline void call_async_script(WebKitWebView* view, const char* body, GAsyncReadyCallback done, gpointer data) {
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, done, data);
}

/// Collects the outcome of `call_async_script`: true when its promise settled to `false`. A failed script
/// counts as settled with no answer.
inline bool finish_script_call_declined(WebKitWebView* view, GAsyncResult* result) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
  const bool declined = value != nullptr && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  return declined;
}

}  // namespace velumark::platform::gtk
