/*
 * Holds the arguments of one store request and hands them out by name. Parsing keeps either the
 * JSON object or the reason there is none, and `rid` and `text` return that reason when first
 * asked. Otherwise they check presence before type, and their errors carry the argument's name and
 * the operation.
 */
#include "host/store/arguments.hpp"

#include <limits>

#include "host/common/invalid_args.hpp"
#include "host/common/named_arguments.hpp"

namespace velumark {

StoreArguments::StoreArguments(std::string operation, Result<nlohmann::json> arguments)
    : operation_(std::move(operation)),
      arguments_(arguments.ok() ? std::move(arguments.value()) : nlohmann::json()),
      problem_(arguments.ok() ? "" : arguments.error()) {}

StoreArguments StoreArguments::parse(const HostRequest& request) {
  return StoreArguments(request.operation, read_named_arguments(request.body));
}

Result<ResourceId> StoreArguments::rid() const {
  if (!arguments_.is_object()) return invalid_args("rid", operation_, problem_);
  const auto found = arguments_.find("rid");
  if (found == arguments_.end()) return invalid_args("rid", operation_, "missing required key rid");
  // Compared at 64 bits before narrowing, so that a number too large is refused instead of
  // wrapping round to another store's id. Negative numbers and fractions such as 1.0 are not
  // unsigned and fail too.
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() > std::numeric_limits<ResourceId>::max()) {
    return invalid_args("rid", operation_, "expected a resource id (an unsigned integer)");
  }
  return found->get<ResourceId>();
}

Result<std::string> StoreArguments::text(std::string_view name) const {
  if (!arguments_.is_object()) return invalid_args(name, operation_, problem_);
  const auto found = arguments_.find(name);
  if (found == arguments_.end()) return invalid_args(name, operation_, "missing required key " + std::string(name));
  if (!found->is_string()) return invalid_args(name, operation_, "expected a string");
  return found->get<std::string>();
}

// `find` on a null `arguments_` gives `end()`, so a body without arguments also yields null here,
// with no error.
nlohmann::json StoreArguments::value(std::string_view name) const {
  const auto found = arguments_.find(name);
  return found == arguments_.end() ? nlohmann::json() : *found;
}

}  // namespace velumark
