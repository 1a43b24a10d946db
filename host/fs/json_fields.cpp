/*
 * Reads optional members of a JSON object into typed variables. Every read goes through member,
 * which returns null for an absent or null member and also once an error is set, so reads after
 * the first refusal change nothing. A caller can therefore read all its fields in a row and look
 * at error() once at the end.
 */
#include "host/fs/json_fields.hpp"

namespace velumark {

std::string invalid_type(const nlohmann::json& value, std::string_view wanted) {
  return "invalid type: " + std::string(value.type_name()) + ", expected " + std::string(wanted);
}

// Only a reference is kept, so the JSON object must outlive this reader.
JsonFields::JsonFields(const nlohmann::json& object) : object_(object) {}

const nlohmann::json* JsonFields::member(std::string_view key) const {
  const auto found = object_.find(key);
  if (error_ || found == object_.end() || found->is_null()) return nullptr;
  return &*found;
}

void JsonFields::refuse(std::string_view key, std::string_view problem) {
  error_ = std::string(problem) + " at `" + std::string(key) + "`";
}

void JsonFields::read(std::string_view key, bool& into) {
  const auto* value = member(key);
  if (value == nullptr) return;
  if (!value->is_boolean()) return refuse(key, invalid_type(*value, "a boolean"));
  into = value->get<bool>();
}

void JsonFields::read(std::string_view key, std::optional<std::string>& into) {
  const auto* value = member(key);
  if (value == nullptr) return;
  if (!value->is_string()) return refuse(key, invalid_type(*value, "a string"));
  into = value->get<std::string>();
}

void JsonFields::read(std::string_view key, std::optional<BaseDirectory>& into) {
  const auto* value = member(key);
  if (value == nullptr) return;
  if (!value->is_number_integer()) return refuse(key, invalid_type(*value, "a base directory code"));
  into = base_directory_by_code(value->get<long long>());
  // An unknown code leaves `into` empty, not at its earlier value, and sets the error.
  if (!into) refuse(key, "invalid value: " + value->dump() + ", expected a base directory code from 1 to 23");
}

void JsonFields::read(std::string_view key, std::optional<std::uint64_t>& into) {
  const auto* value = member(key);
  if (value == nullptr) return;
  // The parser stores integers of 0 or more as unsigned, so -1 and 1.5 are both refused here.
  if (!value->is_number_unsigned()) return refuse(key, invalid_type(*value, "a count of bytes"));
  into = value->get<std::uint64_t>();
}

void JsonFields::read_mode(std::string_view key, unsigned& into) {
  const auto* value = member(key);
  if (value == nullptr) return;
  if (!value->is_number_integer()) return refuse(key, invalid_type(*value, "Unix permission bits"));
  // Octal 07777 is 4095. An unsigned number too large for long long turns negative in the
  // conversion and is refused as well.
  if (value->get<long long>() < 0 || value->get<long long>() > 07777) {
    return refuse(key, "invalid value: " + value->dump() + ", expected Unix permission bits from 0 to 4095");
  }
  into = value->get<unsigned>();
}

}  // namespace velumark
