/*
 * Translates between WebKit's URI scheme requests and the shell's own request and response types.
 * read_scheme_request copies the method, headers, body and requesting view into a plain value that
 * no longer depends on WebKit. make_responder wraps the same request in an object that can answer
 * later, and that reports an error to WebKit if it is destroyed first.
 */
#include "shell/platform/gtk/gtk_scheme_request.hpp"

#include <algorithm>
#include <cctype>

#include "shell/platform/gtk/gtk_object.hpp"
#include "shell/platform/gtk/gtk_web_view.hpp"

namespace velumark::platform::gtk {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Header names ignore case, so "Content-Type" is stored as "content-type" and lookups must use
// lower case. If a name repeats, the last value wins.
void copy_header(const char* name, const char* value, gpointer target) {
  auto& headers = *static_cast<std::map<std::string, std::string, std::less<>>*>(target);
  headers[lower(name)] = value;
}

// Reads the request's body into `request`; a request without one has an empty body. A body that
// breaks off is marked, never passed on cut short: a write would save a fragment as the whole note.
void read_body(GInputStream* stream, SchemeRequest& request) {
  if (stream == nullptr) return;
  std::uint8_t chunk[64 * 1024];
  // A read may return less than the chunk holds, so only zero ends the body; a short read just
  // goes round again.
  for (;;) {
    GError* error = nullptr;
    const gssize read = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, &error);
    if (read == 0) return;
    if (read < 0) {
      request.body.clear();
      request.body_error = error->message;
      g_error_free(error);
      return;
    }
    request.body.insert(request.body.end(), chunk, chunk + read);
  }
}

// Holds the request until it is answered; an empty request_ means the answer has been given.
// respond may be called only once, since it uses the request without a check.
class GtkResponder final : public SchemeResponder {
 public:
  // The added reference keeps the request alive after WebKit's callback has returned.
  explicit GtkResponder(WebKitURISchemeRequest* request) : request_(add_ref(request)) {}

  ~GtkResponder() override {
    if (!request_) return;
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "request dropped");
    webkit_uri_scheme_request_finish_error(request_.get(), error);
    g_error_free(error);
  }

  void respond(SchemeResponse response) override {
    const gsize size = response.body.size();
    // g_bytes_new copies the body, so the stream can be read after the response is gone.
    GBytes* bytes = g_bytes_new(response.body.data(), size);
    const Owned<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    const Owned<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(answer.get(), response.status, nullptr);
    webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
    // WebKit wants the content type as a header too, or some loaders ignore it.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
    for (const auto& [name, value] : response.headers)
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The answer takes ownership of the headers, so they aren't freed here.
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request_.get(), answer.get());
    // Marks the request as answered; otherwise the destructor would finish it a second time with
    // an error.
    request_.reset();
  }

 private:
  Owned<WebKitURISchemeRequest> request_;
};

}  // namespace

// A missing method is read as GET. Without a web view, the window label and view address keep
// their defaults.
SchemeRequest read_scheme_request(WebKitURISchemeRequest* request) {
  SchemeRequest copy;
  copy.uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  copy.method = method != nullptr ? method : "GET";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(headers, copy_header, &copy.headers);
  }
  // WebKit hands over a reference to the body stream here, unlike the borrowed headers, so it
  // needs an owner.
  const Owned<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
  read_body(body.get(), copy);
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
    copy.window_label = window_label_of(view);
    const char* shown = webkit_web_view_get_uri(view);
    copy.view_uri = shown != nullptr ? shown : "";
  }
  return copy;
}

std::unique_ptr<SchemeResponder> make_responder(WebKitURISchemeRequest* request) {
  return std::make_unique<GtkResponder>(request);
}

}  // namespace velumark::platform::gtk
