#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace velumark {

/// Where host services send events for the page. May be called from any thread, also while the
/// caller holds its own locks, so an implementation must not call back into the host services.
class EventSink {
 public:
  virtual ~EventSink() = default;
  /// `payload` keeps its members in the order they were added.
  virtual void emit(const std::string& event, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace velumark
