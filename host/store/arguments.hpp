#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/host_request.hpp"
#include "core/result.hpp"
#include "host/store/resource_table.hpp"

namespace velumark {

/// The named arguments of one store request (its JSON body), read with the shell's argument errors.
class StoreArguments {
 public:
  /// Never fails itself: a body that holds no named arguments (see `read_named_arguments`) fails
  /// the first argument asked for.
  static StoreArguments parse(const HostRequest& request);

  [[nodiscard]] const std::string& operation() const { return operation_; }
  [[nodiscard]] Result<ResourceId> rid() const;
  [[nodiscard]] Result<std::string> text(std::string_view name) const;
  /// Any JSON value; null when absent, as a value the page left undefined arrives without its member.
  [[nodiscard]] nlohmann::json value(std::string_view name) const;

 private:
  StoreArguments(std::string operation, Result<nlohmann::json> arguments);

  std::string operation_;
  nlohmann::json arguments_;  // null when the body holds no named arguments
  std::string problem_;       // why it holds none
};

}  // namespace velumark
