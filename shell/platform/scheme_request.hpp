#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velumark::platform {

/// A request the web view made on the shell's scheme.
struct SchemeRequest {
  std::string uri;
  std::string method;
  std::map<std::string, std::string, std::less<>> headers;  // names in lower case
  std::vector<std::uint8_t> body;
  std::string window_label;
  std::string view_uri;                     // the address the web view shows while it asks
  std::optional<std::string> body_error{};  // why the body could not be read; `body` is then empty
};

struct SchemeResponse {
  int status;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

/// Finishes one request; call exactly once, on the main thread. Dropped unanswered, it fails the request.
class SchemeResponder {
 public:
  virtual ~SchemeResponder() = default;
  virtual void respond(SchemeResponse response) = 0;
};

using SchemeHandler = std::function<void(SchemeRequest, std::unique_ptr<SchemeResponder>)>;

}  // namespace velumark::platform
