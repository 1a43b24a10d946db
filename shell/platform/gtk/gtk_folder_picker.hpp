#pragma once

#include <gtk/gtk.h>

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/fs/folder_picker.hpp"

namespace velumark::platform::gtk {

/// The GTK folder chooser, asked for from worker threads and shown on the main thread.
class GtkFolderPicker final : public FolderPicker {
 public:
  /// The window the dialog belongs to, or null before there is one.
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  std::optional<std::string> choose_folder(const FolderPickerOptions& options) override;

  /// Cancels every open or pending dialog, so no worker waits past the end of the event loop.
  void close_all();

  struct Pending;

 private:
  void show(const std::shared_ptr<Pending>& pending, const FolderPickerOptions& options);

  GtkWindow* parent_ = nullptr;
  std::mutex mutex_;
  bool closing_ = false;
  std::vector<std::shared_ptr<Pending>> pending_;
};

}  // namespace velumark::platform::gtk
