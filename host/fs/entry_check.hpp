#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/fs/glob.hpp"
#include "host/fs/runtime_scope.hpp"

namespace velumark {

/// `PathCheck::check` for the regular files directly inside one folder, with the folder resolved and the scope's
/// patterns compiled once: such a file is no link, so its canonical path is the folder's own with its name joined on.
class EntryCheck {
 public:
  /// `folder` is the folder's canonical path, nothing when it has none; `given_length` the length of its absolute
  /// path as given, which `check` measures against the system's limit.
  EntryCheck(const RuntimeScope& runtime, std::optional<std::string> folder, std::size_t given_length,
             std::vector<Glob> allowed, std::vector<Glob> forbidden);

  /// Whether `check` lets the regular file `name` of the folder through.
  [[nodiscard]] bool allows(std::string_view name) const;

 private:
  const RuntimeScope& runtime_;
  std::optional<std::string> folder_;
  std::size_t given_length_;
  std::vector<Glob> allowed_;
  std::vector<Glob> forbidden_;
};

}  // namespace velumark
