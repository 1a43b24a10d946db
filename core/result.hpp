#pragma once

#include <string>
#include <utility>
#include <variant>

namespace velumark {

/// An error carried as a value: the exact message text that reaches the page.
struct Failure {
  std::string message;
};

/// A value or a Failure; errors stay values at every boundary (no exceptions cross GLib or the bridge).
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
  [[nodiscard]] const T& value() const { return std::get<T>(state_); }
  [[nodiscard]] T& value() { return std::get<T>(state_); }
  [[nodiscard]] const std::string& error() const { return std::get<Failure>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace velumark
