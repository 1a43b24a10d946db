#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/host_request.hpp"

namespace velumark {

/// A named service reachable over the request channel, with the work it does at start and at exit.
struct HostService {
  std::string name;
  std::map<std::string, Operation, std::less<>> operations;
  std::function<void()> initialize;
  std::function<void()> on_exit;
};

}  // namespace velumark
