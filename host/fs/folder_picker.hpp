#pragma once

#include <optional>
#include <string>

namespace velumark {

/// The named options of `dialog.open`. `filters` is not kept: it applies to file dialogs only.
struct FolderPickerOptions {
  std::optional<std::string> title;
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> default_path;  // where the dialog starts
  bool recursive = false;                   // a chosen folder opens its whole subtree, not only its entries
  bool can_create_directories = true;
};

/// The platform's folder dialog.
class FolderPicker {
 public:
  virtual ~FolderPicker() = default;

  /// Shows a modal dialog for choosing one folder, titled `options.title` and starting at
  /// `options.default_path` when given, and blocks until it closes. Returns the chosen folder's
  /// absolute path, or nothing when the user cancels. Called on a worker thread, never the main one.
  virtual std::optional<std::string> choose_folder(const FolderPickerOptions& options) = 0;
};

}  // namespace velumark
