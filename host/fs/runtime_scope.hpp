#pragma once

#include <mutex>
#include <string_view>
#include <vector>

#include "host/fs/glob.hpp"

namespace velumark {

/// Patterns added to the file scope while the program runs (the folder picker widens it); empty
/// at every launch and never saved. Shared by concurrent requests: each set has its own lock.
class RuntimeScope {
 public:
  void allow(std::string_view pattern);
  void forbid(std::string_view pattern);

  [[nodiscard]] bool allows(std::string_view path) const;
  [[nodiscard]] bool forbids(std::string_view path) const;

 private:
  class PatternSet {
   public:
    void add(std::string_view pattern);
    [[nodiscard]] bool any_matches(std::string_view path) const;

   private:
    mutable std::mutex mutex_;
    std::vector<Glob> patterns_;
  };

  PatternSet allowed_;
  PatternSet forbidden_;
};

}  // namespace velumark
