#include "shell/permission_set.hpp"

namespace velumark {

bool PermissionSet::allows(std::string_view operation, const RequestSource& source) const {
  return source.shell_page && windows.contains(source.window_label) && operations.contains(operation);
}

PermissionSet application_permissions() {
  return PermissionSet{
      .windows = {"main"},
      .operations =
          {
              // What the interface calls on the notes folder and the folder picker.
              "fs.read_dir",
              "fs.list_notes",
              "fs.stat",
              "fs.read_text_file",
              "fs.read_image_file",
              "fs.write_text_file",
              "fs.create_folder",
              "fs.remove",
              "fs.exists",
              "dialog.open",
              // Which of the menu's items for the page its screen can carry out.
              "app_menu.set_available",
              // The settings store, whole.
              "store.load",
              "store.get_store",
              "store.set",
              "store.get",
              "store.has",
              "store.delete",
              "store.clear",
              "store.reset",
              "store.keys",
              "store.values",
              "store.entries",
              "store.length",
              "store.reload",
              "store.save",
              "store.close",
          },
      .fs_scope = {.allowed = {"$HOME", "$HOME/**"}, .forbidden = {}},
  };
}

}  // namespace velumark
