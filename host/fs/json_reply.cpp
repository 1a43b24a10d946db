/*
 * Turns an ordered JSON value into the bytes of an application/json reply.
 */
#include "host/fs/json_reply.hpp"

namespace velumark {

HostReply ordered_json_reply(const nlohmann::ordered_json& value) {
  const std::string text = value.dump();
  return HostReply{"application/json", std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace velumark
