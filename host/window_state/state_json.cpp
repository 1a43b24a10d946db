/*
 * Converts the window cache to JSON text and back. Writing accepts whatever the cache holds, while
 * reading is strict: each field goes through a typed reader that refuses a missing, mistyped or
 * out-of-range value, and one refusal travels up through parse_record until the whole text yields
 * nothing.
 */
#include "host/window_state/state_json.hpp"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/json_depth.hpp"

namespace velumark {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// ordered_json keeps the order of insertion, whereas plain json would sort the keys by name. The
// order of these rows is therefore the order in the file.
ordered_json record_json(const SavedWindowState& state) {
  return ordered_json{{"width", state.width},
                      {"height", state.height},
                      {"x", state.x},
                      {"y", state.y},
                      {"prev_x", state.prev_x},
                      {"prev_y", state.prev_y},
                      {"maximized", state.maximized},
                      {"visible", state.visible},
                      {"decorated", state.decorated},
                      {"fullscreen", state.fullscreen}};
}

// The parser stores integers without a minus sign as unsigned, so -1 and 1.5 fail the type check.
// 4294967296 passes it but fails the range check; a direct 32-bit get would have wrapped it to 0.
bool read_u32(const json& record, const char* name, std::uint32_t& field) {
  const auto found = record.find(name);
  if (found == record.end() || !found->is_number_unsigned()) return false;
  const auto value = found->get<std::uint64_t>();
  if (value > std::numeric_limits<std::uint32_t>::max()) return false;
  field = static_cast<std::uint32_t>(value);
  return true;
}

bool read_i32(const json& record, const char* name, std::int32_t& field) {
  const auto found = record.find(name);
  if (found == record.end() || !found->is_number_integer()) return false;
  // Non-negative numbers are compared as 64-bit unsigned, since a huge one read as int64 could
  // turn negative and slip under the upper limit. 2147483648 is refused here, while -20 goes on to
  // the signed branch.
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    field = static_cast<std::int32_t>(value);
    return true;
  }
  const auto value = found->get<std::int64_t>();
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  field = static_cast<std::int32_t>(value);
  return true;
}

bool read_bool(const json& record, const char* name, bool& field) {
  const auto found = record.find(name);
  if (found == record.end() || !found->is_boolean()) return false;
  field = found->get<bool>();
  return true;
}

std::optional<SavedWindowState> parse_record(const json& record) {
  if (!record.is_object()) return std::nullopt;
  SavedWindowState state;
  // Evaluation stops at the first bad field and leaves the state half filled, which is harmless
  // because it is then dropped. Fields are looked up by name, so their order does not matter and
  // extra members are ignored.
  const bool complete =
      read_u32(record, "width", state.width) && read_u32(record, "height", state.height) &&
      read_i32(record, "x", state.x) && read_i32(record, "y", state.y) && read_i32(record, "prev_x", state.prev_x) &&
      read_i32(record, "prev_y", state.prev_y) && read_bool(record, "maximized", state.maximized) &&
      read_bool(record, "visible", state.visible) && read_bool(record, "decorated", state.decorated) &&
      read_bool(record, "fullscreen", state.fullscreen);
  if (!complete) return std::nullopt;
  return state;
}

}  // namespace

std::string window_state_json(const WindowStateCache& cache) {
  // Starting from an explicit object makes an empty cache print as {} rather than null.
  ordered_json document = ordered_json::object();
  for (const auto& [label, state] : cache) document[label] = record_json(state);
  // Replacing bad UTF-8 in a label keeps the dump from throwing; labels are ours and plain.
  return document.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

std::optional<WindowStateCache> parse_window_state_json(std::string_view text) {
  const auto parsed = parse_json_within_depth(text);
  if (!parsed.ok() || !parsed.value().is_object()) return std::nullopt;
  const json& document = parsed.value();
  WindowStateCache cache;
  for (const auto& [label, record] : document.items()) {
    auto state = parse_record(record);
    if (!state) return std::nullopt;
    cache.emplace(label, *state);
  }
  return cache;
}

}  // namespace velumark
