#include "host/store/arguments.hpp"

#include <limits>

#include "host/common/invalid_args.hpp"

namespace velumark {

StoreArguments::StoreArguments(std::string operation, nlohmann::json arguments)
    : operation_(std::move(operation)), arguments_(std::move(arguments)) {}

StoreArguments StoreArguments::parse(const HostRequest& request) {
  return StoreArguments(request.operation, nlohmann::json::parse(request.body, nullptr, false));
}

Result<ResourceId> StoreArguments::rid() const {
  if (!arguments_.is_object()) return invalid_args("rid", operation_, kNotNamedArguments);
  const auto found = arguments_.find("rid");
  if (found == arguments_.end()) return invalid_args("rid", operation_, "missing required key rid");
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() > std::numeric_limits<ResourceId>::max()) {
    return invalid_args("rid", operation_, "expected a resource id (an unsigned integer)");
  }
  return found->get<ResourceId>();
}

Result<std::string> StoreArguments::text(std::string_view name) const {
  if (!arguments_.is_object()) return invalid_args(name, operation_, kNotNamedArguments);
  const auto found = arguments_.find(name);
  if (found == arguments_.end()) return invalid_args(name, operation_, "missing required key " + std::string(name));
  if (!found->is_string()) return invalid_args(name, operation_, "expected a string");
  return found->get<std::string>();
}

nlohmann::json StoreArguments::value(std::string_view name) const {
  const auto found = arguments_.find(name);
  return found == arguments_.end() ? nlohmann::json() : *found;
}

}  // namespace velumark
