/*
 * Turns the headers of a write request into a target path and options, and tells whether the body
 * is JSON and which bytes it then stands for. The path header is percent-decoded, checked as UTF-8
 * and passed through read_path_argument before the options are read, so a bad path is reported
 * ahead of bad options. A base directory in the options is applied last.
 */
#include "host/fs/write_request.hpp"

#include <cctype>

#include <nlohmann/json.hpp>

#include "core/json_depth.hpp"
#include "core/percent_decode.hpp"
#include "host/common/invalid_args.hpp"
#include "host/fs/path_argument.hpp"

namespace velumark {
namespace {

std::optional<std::string> header(const HostRequest& request, std::string_view name) {
  const auto found = request.headers.find(name);
  if (found == request.headers.end()) return std::nullopt;
  return found->second;
}

Result<std::string> read_path_header(const HostRequest& request) {
  const auto encoded = header(request, "path");
  if (!encoded) return Failure{"missing file path"};
  const std::string decoded = percent_decode_bytes(*encoded);
  // The conversion serves as a test: if it would alter the text, the decoded bytes were not valid
  // UTF-8.
  if (to_valid_utf8(decoded) != decoded) return Failure{"path is not a valid UTF-8"};
  return read_path_argument(decoded);
}

}  // namespace

Result<WriteTarget> read_write_target(const HostRequest& request, const UserDirs& dirs) {
  auto path = read_path_header(request);
  if (!path.ok()) return Failure{path.error()};
  auto options = read_write_options(header(request, "options"));
  if (!options.ok()) return invalid_args("options", request.operation, options.error());
  if (!options.value().base) return WriteTarget{path.value(), options.value()};
  auto resolved = resolve_against(*options.value().base, dirs, path.value());
  if (!resolved.ok()) return Failure{resolved.error()};
  return WriteTarget{std::move(resolved.value()), options.value()};
}

bool has_json_body(const HostRequest& request) {
  const auto type = header(request, "content-type");
  if (!type) return false;
  std::string media_type;
  // Without a semicolon find gives npos and substr takes the whole value. "Application/JSON;
  // charset=utf-8" becomes "application/json".
  for (const char c : type->substr(0, type->find(';'))) {
    if (c != ' ' && c != '\t') media_type.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return media_type == "application/json";
}

std::optional<std::vector<std::uint8_t>> json_byte_array(std::span<const std::uint8_t> body) {
  const auto parsed = parse_json_within_depth(body);
  if (!parsed.ok() || !parsed.value().is_array()) return std::nullopt;
  const nlohmann::json& array = parsed.value();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(array.size());
  for (const auto& element : array) {
    // The integer test comes first so that 2.5 is skipped and not converted; [104, 300, -1, 2.5,
    // 33] gives the bytes 104 and 33.
    if (element.is_number_integer() && element.get<long long>() >= 0 && element.get<long long>() <= 255) {
      bytes.push_back(static_cast<std::uint8_t>(element.get<long long>()));
    }
  }
  return bytes;
}

}  // namespace velumark
