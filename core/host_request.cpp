/*
 * Builds successful replies by pairing a body with its content type; JSON is first dumped to text.
 */
#include "core/host_request.hpp"

namespace velumark {

HostReply HostReply::json(const nlohmann::json& value) {
  const std::string text = value.dump();
  return {"application/json", std::vector<std::uint8_t>(text.begin(), text.end())};
}

HostReply HostReply::bytes(std::vector<std::uint8_t> body) { return {"application/octet-stream", std::move(body)}; }

}  // namespace velumark
