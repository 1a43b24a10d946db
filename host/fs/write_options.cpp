/*
 * Turns the options header into WriteOptions in stages: a character check, a JSON parse within a
 * depth limit, then the fields one by one over the struct's defaults. A failure at any stage
 * returns its reason in place of partly filled options.
 */
#include "host/fs/write_options.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/json_depth.hpp"
#include "host/fs/json_fields.hpp"

namespace velumark {
namespace {

bool visible_ascii_or_tab(char c) { return c == '\t' || (c >= ' ' && c <= '~'); }

}  // namespace

Result<WriteOptions> read_write_options(const std::optional<std::string>& header) {
  WriteOptions options;
  if (!header) return options;
  if (!std::ranges::all_of(*header, visible_ascii_or_tab)) {
    return Failure{"the header holds characters other than visible ASCII and tabs"};
  }
  const auto parsed = parse_json_within_depth(*header);
  // Excess depth gets its own message; other parse errors are reported like a value that is not an
  // object.
  if (!parsed.ok() && parsed.error() == json_too_deep) return Failure{"the header " + std::string(json_too_deep)};
  if (!parsed.ok() || !parsed.value().is_object()) return Failure{"the header is not a JSON object"};
  const nlohmann::json& json = parsed.value();
  JsonFields fields(json);
  fields.read("baseDir", options.base);
  fields.read("append", options.append);
  fields.read("create", options.create);
  fields.read("createNew", options.create_new);
  fields.read_mode("mode", options.mode);
  std::optional<std::string> expected;
  fields.read("expectVersion", expected);
  // The reads above leave their error in fields, so one check after the last of them is enough.
  if (fields.error()) return Failure{*fields.error()};
  if (expected) options.expected = expected_version(std::move(*expected));
  return options;
}

}  // namespace velumark
