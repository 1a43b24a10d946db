#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/fs/user_dirs.hpp"

namespace velumark {

/// Turns scope entries such as "$HOME/**" into patterns over real paths.
class ScopeVariables {
 public:
  explicit ScopeVariables(const UserDirs& dirs);

  /// The patterns an entry stands for: the entry itself when it names no variable; none when its
  /// variable has no folder here; otherwise one per form of the folder (as given and link-resolved,
  /// since paths are matched link-resolved), each escaped so the folder's name is taken literally.
  [[nodiscard]] std::vector<std::string> expand(std::string_view entry) const;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> folders_;  // variable → escaped forms
};

}  // namespace velumark
