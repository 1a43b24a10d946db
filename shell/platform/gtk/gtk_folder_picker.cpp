/*
 * Lets a worker thread ask for a folder and wait while the main thread shows the dialog.
 * choose_folder records a shared request, queues the dialog and blocks on a future, which the
 * dialog's response or close_all settles. The mutex covers the list of requests and the closing
 * flag; a request's dialog pointer is used on the main thread only.
 */
#include "shell/platform/gtk/gtk_folder_picker.hpp"

#include <algorithm>
#include <utility>

#include "core/main_thread.hpp"
#include "shell/platform/gtk/gtk_main_thread.hpp"

namespace velumark::platform::gtk {

/// One request for a folder: answered once, by the dialog or by `close_all`.
struct GtkFolderPicker::Pending {
  std::promise<std::optional<std::string>> answer;
  std::once_flag answered;
  GtkWidget* dialog = nullptr;

  // A promise throws when set twice, so the first answer counts and a later one does nothing.
  void settle(std::optional<std::string> folder) {
    std::call_once(answered, [&] { answer.set_value(std::move(folder)); });
  }
};

namespace {

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto& pending = *static_cast<std::shared_ptr<GtkFolderPicker::Pending>*>(data);
  std::optional<std::string> folder;
  // Any other response, such as Cancel or closing the dialog, leaves the folder empty.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      folder = chosen;
      g_free(chosen);
    }
  }
  pending->settle(std::move(folder));
  pending->dialog = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Deletes the heap-held shared_ptr once the signal's closure is gone, giving up the dialog's share
// in the request.
void free_pending(gpointer data, GClosure*) {
  std::unique_ptr<std::shared_ptr<GtkFolderPicker::Pending>>(
      static_cast<std::shared_ptr<GtkFolderPicker::Pending>*>(data));
}

}  // namespace

std::optional<std::string> GtkFolderPicker::choose_folder(const FolderPickerOptions& options) {
  auto pending = std::make_shared<Pending>();
  auto answer = pending->answer.get_future();
  {
    const std::lock_guard lock(mutex_);
    // Checked under the lock that also adds the request: either close_all finds it in the list, or
    // the flag is seen here.
    if (closing_) return std::nullopt;
    pending_.push_back(pending);
  }
  run_on_main([this, pending, options] { show(pending, options); });
  // Blocks until settled, so this must not run on the main thread, whose loop has to show the
  // dialog.
  auto folder = answer.get();
  const std::lock_guard lock(mutex_);
  std::erase(pending_, pending);
  return folder;
}

void GtkFolderPicker::show(const std::shared_ptr<Pending>& pending, const FolderPickerOptions& options) {
  assert_main_thread();
  const char* title = options.title ? options.title->c_str() : "Select Folder";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, parent_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_create_folders(chooser, options.can_create_directories);
  // Without a starting place GTK opens on "Recent", which never lists folders; home is where notes usually live.
  const char* start = options.default_path ? options.default_path->c_str() : g_get_home_dir();
  gtk_file_chooser_set_current_folder(chooser, start);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  pending->dialog = dialog;
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response),
                        std::make_unique<std::shared_ptr<Pending>>(pending).release(), free_pending, GConnectFlags{});
  gtk_widget_show(dialog);
}

void GtkFolderPicker::close_all() {
  assert_main_thread();
  std::vector<std::shared_ptr<Pending>> open;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    // Copied so that the lock is not held while dialogs are destroyed and woken workers erase
    // their requests.
    open = pending_;
  }
  for (const auto& pending : open) {
    if (pending->dialog != nullptr) gtk_widget_destroy(std::exchange(pending->dialog, nullptr));
    pending->settle(std::nullopt);
  }
}

}  // namespace velumark::platform::gtk
