/*
 * Finds the host operation a request names and runs it if the request's source may use it.
 * Services are added first, then initialized; dispatch then reads the list without changing it,
 * and exit work runs last. Failures come back as Result values whose text reaches the page.
 */
#include "shell/request_router.hpp"

namespace velumark {
namespace {

Failure not_allowed(std::string_view operation) {
  return {"Command " + std::string(operation) + " not allowed by ACL"};
}

Failure not_found(std::string_view operation) { return {"Command " + std::string(operation) + " not found"}; }

}  // namespace

RequestRouter::RequestRouter(PermissionSet permissions) : permissions_(std::move(permissions)) {}

void RequestRouter::add(HostService service) { services_.push_back(std::move(service)); }

void RequestRouter::initialize_services() const {
  for (const auto& service : services_) {
    // Both hooks are optional, and calling an empty std::function would throw.
    if (service.initialize) service.initialize();
  }
}

void RequestRouter::run_exit_work() const {
  for (const auto& service : services_) {
    if (service.on_exit) service.on_exit();
  }
}

// Splits at the first dot: "fs.read_dir" looks up "read_dir" in the service "fs", while "read_dir"
// alone gives null. The first service with the name decides, even if it lacks the operation. The
// pointer refers into services_, so a later add may invalidate it.
const Operation* RequestRouter::find(std::string_view operation) const {
  const auto dot = operation.find('.');
  if (dot == std::string_view::npos) return nullptr;
  const auto service_name = operation.substr(0, dot);
  for (const auto& service : services_) {
    if (service.name != service_name) continue;
    const auto found = service.operations.find(operation.substr(dot + 1));
    return found == service.operations.end() ? nullptr : &found->second;
  }
  return nullptr;
}

Result<HostReply> RequestRouter::dispatch(const HostRequest& request) const {
  // A page the shell did not serve learns nothing, not even which operations exist.
  if (!request.source.shell_page) return not_allowed(request.operation);
  const Operation* operation = find(request.operation);
  if (operation == nullptr) return not_found(request.operation);
  // Checked after the lookup, so a shell page hears "not found" for an unknown name and "not
  // allowed" only for an operation that exists.
  if (!permissions_.allows(request.operation, request.source)) return not_allowed(request.operation);
  return (*operation)(request, permissions_.fs_scope);
}

}  // namespace velumark
