#pragma once

#include "core/host_service.hpp"
#include "host/fs/runtime_scope.hpp"
#include "host/fs/user_dirs.hpp"

namespace velumark {

/// The service "fs": read_dir, list_notes, stat, read_text_file, read_image_file, write_text_file, create_folder,
/// remove and exists. `runtime` is shared with the folder picker and must outlive the service.
HostService fs_service(const RuntimeScope& runtime, const UserDirs& dirs);

}  // namespace velumark
