/*
 * Builds the `fs` service as a table from operation names to handlers. Each handler passes its
 * request and scope on to one method of a single `FileOperations` object that all of them share.
 */
#include "host/fs/fs_service.hpp"

#include <memory>

#include "host/fs/file_operations.hpp"

namespace velumark {
namespace {

using Method = Result<HostReply> (FileOperations::*)(const HostRequest&, const FileScope&) const;

// The handler holds its own copy of the shared pointer, so the operations object lives until the
// last handler is gone, even after `fs_service` has returned.
Operation bind(const std::shared_ptr<const FileOperations>& operations, Method method) {
  return [operations, method](const HostRequest& request, const FileScope& scope) {
    return ((*operations).*method)(request, scope);
  };
}

}  // namespace

HostService fs_service(const RuntimeScope& runtime, const UserDirs& dirs) {
  // Shared as const: the handlers reach it through const methods only.
  const auto operations = std::make_shared<const FileOperations>(runtime, dirs);
  return HostService{
      .name = "fs",
      .operations = {{"read_dir", bind(operations, &FileOperations::read_dir)},
                     {"list_notes", bind(operations, &FileOperations::list_notes)},
                     {"stat", bind(operations, &FileOperations::stat)},
                     {"read_text_file", bind(operations, &FileOperations::read_text_file)},
                     {"read_image_file", bind(operations, &FileOperations::read_image_file)},
                     {"write_text_file", bind(operations, &FileOperations::write_text_file)},
                     {"create_folder", bind(operations, &FileOperations::create_folder)},
                     {"remove", bind(operations, &FileOperations::remove)},
                     {"exists", bind(operations, &FileOperations::exists)}},
      .initialize = {},
      .on_exit = {},
  };
}

}  // namespace velumark
