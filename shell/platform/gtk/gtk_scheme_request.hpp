#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "shell/platform/scheme_request.hpp"

namespace velumark::platform::gtk {

/// Copies what the shell needs out of a WebKit scheme request.
SchemeRequest read_scheme_request(WebKitURISchemeRequest* request);

/// Answers the WebKit request; fails it when dropped unanswered.
std::unique_ptr<SchemeResponder> make_responder(WebKitURISchemeRequest* request);

}  // namespace velumark::platform::gtk
