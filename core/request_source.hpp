#pragma once

#include <string>

namespace velumark {

/// Where a request comes from: the window's label, and whether the page is one the shell served
/// (launch token, origin and the web view's address all on the shell's scheme).
struct RequestSource {
  std::string window_label;
  bool shell_page = false;
};

}  // namespace velumark
