#pragma once

#include "core/host_request.hpp"
#include "core/result.hpp"
#include "host/fs/folder_picker.hpp"

namespace velumark {

/// Reads the `options` argument of `dialog.open`. Only a single folder can be chosen, so
/// `directory` must be true and `multiple` false.
Result<FolderPickerOptions> read_folder_picker_options(const HostRequest& request);

}  // namespace velumark
