/*
 * Answers dialog.open by asking the picker for a folder and opening that folder to file
 * operations. Options are read first, so a bad request shows no picker, and access is granted only
 * once the path is known to be fit for the reply.
 */
#include "host/fs/dialog_service.hpp"

#include <filesystem>

#include "core/percent_decode.hpp"
#include "host/fs/folder_picker_arguments.hpp"
#include "host/fs/picked_folder.hpp"

namespace velumark {
namespace {

Result<HostReply> open_folder(const HostRequest& request, FolderPicker& picker, RuntimeScope& runtime) {
  const auto options = read_folder_picker_options(request);
  if (!options.ok()) return Failure{options.error()};
  const auto folder = picker.choose_folder(options.value());
  // Cancelling is a success with a null answer and leaves the runtime scope untouched.
  if (!folder) return HostReply::json(nullptr);
  // A JSON answer must be UTF-8; a folder named otherwise could not be used by the page anyway.
  const std::string readable = to_valid_utf8(*folder);
  if (readable != *folder) return Failure{"the chosen folder's path is not valid UTF-8: " + readable};
  // A relative answer is still returned to the page but opens nothing.
  if (std::filesystem::path(*folder).is_absolute()) allow_picked_folder(runtime, *folder, options.value().recursive);
  return HostReply::json(*folder);
}

}  // namespace

HostService dialog_service(FolderPicker& picker, RuntimeScope& runtime) {
  Operation open = [&picker, &runtime](const HostRequest& request, const FileScope&) {
    return open_folder(request, picker, runtime);
  };
  return HostService{
      .name = "dialog",
      .operations = {{"open", std::move(open)}},
      .initialize = {},
      .on_exit = {},
  };
}

}  // namespace velumark
