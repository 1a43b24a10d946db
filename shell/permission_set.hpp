#pragma once

#include <set>
#include <string>
#include <string_view>

#include "core/file_scope.hpp"
#include "core/request_source.hpp"

namespace velumark {

/// What the page may ask of the host: the operations granted to which windows, and the file scope.
struct PermissionSet {
  std::set<std::string, std::less<>> windows;
  std::set<std::string, std::less<>> operations;
  FileScope fs_scope;

  [[nodiscard]] bool allows(std::string_view operation, const RequestSource& source) const;
};

/// The set built into the application: the interface's own operations, nothing more.
PermissionSet application_permissions();

}  // namespace velumark
