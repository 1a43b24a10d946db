#pragma once

#include "core/host_service.hpp"
#include "host/fs/folder_picker.hpp"
#include "host/fs/runtime_scope.hpp"

namespace velumark {

/// The service "dialog": `open` shows the folder picker and opens the chosen folder to the file
/// operations for the rest of this run. `picker` and `runtime` must outlive the service.
HostService dialog_service(FolderPicker& picker, RuntimeScope& runtime);

}  // namespace velumark
