#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velumark {

/// Glob patterns bounding the paths a file operation may touch; "$HOME" still unreplaced.
struct FileScope {
  std::vector<std::string> allowed;
  std::vector<std::string> forbidden;
};

/// Where a request comes from: the window's label, and whether the page is one the shell served
/// (launch token, origin and the web view's address all on the shell's scheme).
struct RequestSource {
  std::string window_label;
  bool shell_page = false;
};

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
