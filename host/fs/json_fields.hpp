#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/fs/base_directory.hpp"

namespace velumark {

/// Reads optional members of one JSON object into typed values: a member that is absent or null
/// leaves the value as it was; the first member of the wrong type or range is remembered as the
/// reason the whole object is refused.
class JsonFields {
 public:
  explicit JsonFields(const nlohmann::json& object);

  void read(std::string_view key, bool& into);
  void read(std::string_view key, std::optional<std::string>& into);
  void read(std::string_view key, std::optional<BaseDirectory>& into);
  /// A count of bytes: an integer of 0 or more.
  void read(std::string_view key, std::optional<std::uint64_t>& into);
  /// Unix permission bits, 0 to 0o7777.
  void read_mode(std::string_view key, unsigned& into);

  [[nodiscard]] const std::optional<std::string>& error() const { return error_; }

 private:
  [[nodiscard]] const nlohmann::json* member(std::string_view key) const;
  void refuse(std::string_view key, std::string_view problem);

  const nlohmann::json& object_;
  std::optional<std::string> error_;
};

/// "invalid type: <JSON type>, expected <wanted>".
std::string invalid_type(const nlohmann::json& value, std::string_view wanted);

}  // namespace velumark
