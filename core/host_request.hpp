#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/file_scope.hpp"
#include "core/request_source.hpp"
#include "core/result.hpp"

namespace velumark {

/// One operation asked of the host: "service.operation", a JSON or byte body, and the request headers.
struct HostRequest {
  std::string operation;
  std::map<std::string, std::string, std::less<>> headers;  // names in lower case
  std::vector<std::uint8_t> body;
  RequestSource source;
};

/// A successful answer: JSON, or raw bytes for operations that return file contents, and the
/// response headers that say more about it (the version of a file read or written).
struct HostReply {
  std::string content_type;
  std::vector<std::uint8_t> body;
  std::vector<std::pair<std::string, std::string>> headers{};

  static HostReply json(const nlohmann::json& value);
  static HostReply bytes(std::vector<std::uint8_t> body);
};

/// An operation's work; it runs on a worker thread and receives the file scope of its service.
using Operation = std::function<Result<HostReply>(const HostRequest&, const FileScope&)>;

}  // namespace velumark
