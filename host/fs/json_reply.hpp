#pragma once

#include <nlohmann/json.hpp>

#include "core/host_request.hpp"

namespace velumark {

/// A JSON answer whose object members keep the order they were added in.
HostReply ordered_json_reply(const nlohmann::ordered_json& value);

}  // namespace velumark
