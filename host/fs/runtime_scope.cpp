/*
 * Keeps two growing lists of glob patterns, one for allowed and one for forbidden paths, and tests
 * a path against either. The two answers are independent; weighing them is left to the caller.
 */
#include "host/fs/runtime_scope.hpp"

#include <algorithm>

namespace velumark {

void RuntimeScope::PatternSet::add(std::string_view pattern) {
  // Built before the lock is taken, so the mutex covers only the push.
  Glob glob(pattern);
  const std::scoped_lock lock(mutex_);
  patterns_.push_back(std::move(glob));
}

bool RuntimeScope::PatternSet::any_matches(std::string_view path) const {
  const std::scoped_lock lock(mutex_);
  return std::ranges::any_of(patterns_, [path](const Glob& glob) { return glob.matches(path); });
}

void RuntimeScope::allow(std::string_view pattern) { allowed_.add(pattern); }

void RuntimeScope::forbid(std::string_view pattern) { forbidden_.add(pattern); }

bool RuntimeScope::allows(std::string_view path) const { return allowed_.any_matches(path); }

bool RuntimeScope::forbids(std::string_view path) const { return forbidden_.any_matches(path); }

}  // namespace velumark
