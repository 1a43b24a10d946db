/*
 * Turns the JSON body of a file request into FsArguments, stopping at the first argument that
 * fails. The body is parsed once and the result goes to one reader per argument, in the order
 * path, options, expectVersion, maxBytes, so of several bad arguments the earliest in that order
 * is reported. A base directory is applied last, when all of them have been read.
 */
#include "host/fs/arguments.hpp"

#include "host/common/invalid_args.hpp"
#include "host/common/named_arguments.hpp"
#include "host/fs/json_fields.hpp"
#include "host/fs/path_argument.hpp"

namespace velumark {
namespace {

Result<std::string> read_path(const nlohmann::json& arguments, std::string_view operation) {
  const auto found = arguments.find("path");
  if (found == arguments.end()) return invalid_args("path", operation, "missing required key path");
  if (!found->is_string()) return invalid_args("path", operation, invalid_type(*found, "a path"));
  auto path = read_path_argument(found->get<std::string>());
  if (!path.ok()) return invalid_args("path", operation, path.error());
  return path;
}

struct Options {
  std::optional<BaseDirectory> base;
  bool recursive = false;
};

Result<Options> read_options(const nlohmann::json& arguments, std::string_view operation) {
  Options options;
  const auto found = arguments.find("options");
  // Absent and null options both give the defaults: no base directory, not recursive.
  if (found == arguments.end() || found->is_null()) return options;
  if (!found->is_object()) return invalid_args("options", operation, invalid_type(*found, "a map"));
  JsonFields fields(*found);
  fields.read("baseDir", options.base);
  fields.read("recursive", options.recursive);
  if (fields.error()) return invalid_args("options", operation, *fields.error());
  return options;
}

Result<std::optional<ExpectedVersion>> read_expected(const nlohmann::json& arguments, std::string_view operation) {
  std::optional<std::string> text;
  // This key sits beside path at the top level, not inside options, so the whole arguments value
  // is searched.
  JsonFields fields(arguments);
  fields.read("expectVersion", text);
  if (fields.error()) return invalid_args("expectVersion", operation, *fields.error());
  // An empty optional inside a successful result keeps "no version given" apart from a refused
  // one.
  if (!text) return std::optional<ExpectedVersion>();
  return std::optional(expected_version(std::move(*text)));
}

Result<std::optional<std::uint64_t>> read_max_bytes(const nlohmann::json& arguments, std::string_view operation) {
  std::optional<std::uint64_t> max_bytes;
  JsonFields fields(arguments);
  fields.read("maxBytes", max_bytes);
  if (fields.error()) return invalid_args("maxBytes", operation, *fields.error());
  return max_bytes;
}

}  // namespace

Result<FsArguments> read_fs_arguments(const HostRequest& request, const UserDirs& dirs) {
  const auto parsed = read_named_arguments(request.body);
  // A body that cannot be parsed points to no particular argument, so it is reported under path,
  // the first one read.
  if (!parsed.ok()) return invalid_args("path", request.operation, parsed.error());
  const nlohmann::json& arguments = parsed.value();
  const auto path = read_path(arguments, request.operation);
  if (!path.ok()) return Failure{path.error()};
  const auto options = read_options(arguments, request.operation);
  if (!options.ok()) return Failure{options.error()};
  const auto expected = read_expected(arguments, request.operation);
  if (!expected.ok()) return Failure{expected.error()};
  const auto max_bytes = read_max_bytes(arguments, request.operation);
  if (!max_bytes.ok()) return Failure{max_bytes.error()};
  FsArguments read{path.value(), options.value().recursive, expected.value(), max_bytes.value()};
  if (!options.value().base) return read;
  // With Home at /home/user, the path notes/a.md becomes /home/user/notes/a.md.
  auto resolved = resolve_against(*options.value().base, dirs, path.value());
  if (!resolved.ok()) return Failure{resolved.error()};
  read.path = std::move(resolved.value());
  return read;
}

}  // namespace velumark
