/*
 * Turns the body of a `dialog.open` request into picker options, or into an argument error that
 * names the operation. The checks run from the outside in: the body, the `options` map, the types
 * of the fields, the length of the start path and last the choice itself. The first that fails
 * gives the answer.
 */
#include "host/fs/folder_picker_arguments.hpp"

#include <nlohmann/json.hpp>

#include "host/common/invalid_args.hpp"
#include "host/common/named_arguments.hpp"
#include "host/fs/json_fields.hpp"
#include "host/fs/path_length.hpp"

namespace velumark {

Result<FolderPickerOptions> read_folder_picker_options(const HostRequest& request) {
  const auto parsed = read_named_arguments(request.body);
  if (!parsed.ok()) return invalid_args("options", request.operation, parsed.error());
  const nlohmann::json& arguments = parsed.value();
  const auto found = arguments.find("options");
  if (found == arguments.end()) return invalid_args("options", request.operation, "missing required key options");
  if (!found->is_object()) return invalid_args("options", request.operation, invalid_type(*found, "a map"));
  FolderPickerOptions options;
  JsonFields fields(*found);
  fields.read("title", options.title);
  fields.read("multiple", options.multiple);
  fields.read("directory", options.directory);
  fields.read("defaultPath", options.default_path);
  fields.read("recursive", options.recursive);
  fields.read("canCreateDirectories", options.can_create_directories);
  // Asked once after the six reads, so a wrong type in one of them is enough to refuse the
  // request.
  if (fields.error()) return invalid_args("options", request.operation, *fields.error());
  if (options.default_path) {
    const auto checked = check_path_length(*options.default_path);
    if (!checked.ok()) return invalid_args("options", request.operation, checked.error() + " at `defaultPath`");
  }
  // `directory` starts out false, so a request has to ask for a folder explicitly.
  if (!options.directory || options.multiple) {
    return invalid_args("options", request.operation,
                        "only the choice of a single folder is offered (directory true, multiple false)");
  }
  return options;
}

}  // namespace velumark
