#pragma once

#include "host/folder_picker.hpp"
#include "shell/host_request.hpp"
#include "shell/result.hpp"

namespace velumark {

/// Reads the `options` argument of `dialog.open`. Only a single folder can be chosen, so
/// `directory` must be true and `multiple` false.
Result<FolderPickerOptions> read_folder_picker_options(const HostRequest& request);

}  // namespace velumark
