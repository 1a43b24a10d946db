#pragma once

#include <vector>

#include "core/host_service.hpp"
#include "shell/permission_set.hpp"

namespace velumark {

/// Checks each request against the permission set and runs the operation it names.
class RequestRouter {
 public:
  explicit RequestRouter(PermissionSet permissions);

  /// Services are kept in registration order: they start in that order and their exit work runs in it.
  void add(HostService service);
  void initialize_services() const;
  void run_exit_work() const;

  /// Safe to call from any thread once every service was added.
  [[nodiscard]] Result<HostReply> dispatch(const HostRequest& request) const;

 private:
  [[nodiscard]] const Operation* find(std::string_view operation) const;

  PermissionSet permissions_;
  std::vector<HostService> services_;
};

}  // namespace velumark
