#pragma once

#include <webkit2/webkit2.h>

#include <glib.h>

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
