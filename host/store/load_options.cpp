/*
 * Turns the page's `options` value into typed settings in two passes. The first checks each known
 * member against a table of types and stops at the first misfit; the second converts the members
 * that are present. Since the conversions rely on those checks, a new option needs both a table
 * row and a line in the second pass.
 */
#include "host/store/load_options.hpp"

#include <algorithm>
#include <limits>

#include "host/common/invalid_args.hpp"

namespace velumark {
namespace {

using Json = nlohmann::json;

// A row pairs a member with its test and the words that complete "must be ..."; plain function
// pointers let the table be constexpr.
struct MemberType {
  std::string_view name;
  bool (*fits)(const Json&);
  std::string_view expected;
};

constexpr MemberType member_types[] = {
    {"defaults", [](const Json& v) { return v.is_object(); }, "an object"},
    {"autoSave", [](const Json& v) { return v.is_boolean() || v.is_number_unsigned(); },
     "a boolean or a non-negative integer"},
    {"serializeFnName", [](const Json& v) { return v.is_string(); }, "a string"},
    {"deserializeFnName", [](const Json& v) { return v.is_string(); }, "a string"},
    {"createNew", [](const Json& v) { return v.is_boolean(); }, "a boolean"},
    {"overrideDefaults", [](const Json& v) { return v.is_boolean(); }, "a boolean"},
};

// Null counts as absent: the page's wrapper may send an option it leaves unset as null.
const Json* member(const Json& options, std::string_view name) {
  const auto found = options.find(name);
  return found == options.end() || found->is_null() ? nullptr : &*found;
}

std::optional<std::chrono::milliseconds> auto_save_delay(const Json& value) {
  // False gives no delay at all, which differs from 0: none turns auto-save off, zero saves at
  // once.
  if (value.is_boolean()) return value.get<bool>() ? std::optional(std::chrono::milliseconds(100)) : std::nullopt;
  // Saturates: a delay longer than the clock can count simply never ends.
  using Rep = std::chrono::milliseconds::rep;
  // With a 64-bit count, 18446744073709551615 would turn into -1 in the cast; the minimum first
  // brings it down to 9223372036854775807.
  const auto most = static_cast<std::uint64_t>(std::numeric_limits<Rep>::max());
  return std::chrono::milliseconds(static_cast<Rep>(std::min(value.get<std::uint64_t>(), most)));
}

}  // namespace

Result<StoreLoadOptions> parse_store_load_options(const Json& options, std::string_view operation) {
  StoreLoadOptions parsed;
  if (options.is_null()) return parsed;
  if (!options.is_object()) return invalid_args("options", operation, "expected an object");
  for (const auto& type : member_types) {
    const auto* value = member(options, type.name);
    if (value != nullptr && !type.fits(*value)) {
      return invalid_args("options", operation,
                          "`" + std::string(type.name) + "` must be " + std::string(type.expected));
    }
  }
  // Members that are absent or null are skipped and keep the initial values of `StoreLoadOptions`.
  if (const auto* value = member(options, "defaults")) parsed.defaults = *value;
  if (const auto* value = member(options, "autoSave")) parsed.auto_save = auto_save_delay(*value);
  if (const auto* value = member(options, "serializeFnName")) parsed.serializer = value->get<std::string>();
  if (const auto* value = member(options, "deserializeFnName")) parsed.deserializer = value->get<std::string>();
  if (const auto* value = member(options, "createNew")) parsed.create_new = value->get<bool>();
  if (const auto* value = member(options, "overrideDefaults")) parsed.override_defaults = value->get<bool>();
  return parsed;
}

}  // namespace velumark
