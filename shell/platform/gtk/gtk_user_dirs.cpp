/*
 * Collects the desktop's per-user folders as strings, where an empty one means the folder is
 * unknown. It only works out paths and creates nothing.
 */
#include "shell/platform/gtk/gtk_user_dirs.hpp"

#include <glib.h>

#include <filesystem>

namespace velumark::platform::gtk {
namespace {

// GLib returns null for a special folder that is not configured, and building a `std::string` from
// null is undefined.
std::string text(const char* value) { return value != nullptr ? value : ""; }

std::string special(GUserDirectory which) { return text(g_get_user_special_dir(which)); }

// An absolute `name` would replace `base`, so `identifier` has to be relative.
std::string joined(const std::string& base, const std::string& name) {
  return (std::filesystem::path(base) / name).string();
}

// Follows the kernel's link to the running program; a failed read gives an empty path rather than
// an exception.
std::string executable_folder() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : executable.parent_path().string();
}

}  // namespace

UserDirs read_user_dirs(const std::string& identifier) {
  const std::string home = text(g_get_home_dir());
  const std::string data = text(g_get_user_data_dir());
  const std::string config = text(g_get_user_config_dir());
  const std::string cache = text(g_get_user_cache_dir());
  // XDG draws no line between roaming and local data, so both share one folder. With data in
  // `/home/me/.local/share` and the identifier `notes`, logs go to
  // `/home/me/.local/share/notes/logs`.
  return UserDirs{
      .home_dir = home,
      .audio_dir = special(G_USER_DIRECTORY_MUSIC),
      .cache_dir = cache,
      .config_dir = config,
      .data_dir = data,
      .local_data_dir = data,
      .document_dir = special(G_USER_DIRECTORY_DOCUMENTS),
      .download_dir = special(G_USER_DIRECTORY_DOWNLOAD),
      .picture_dir = special(G_USER_DIRECTORY_PICTURES),
      .public_dir = special(G_USER_DIRECTORY_PUBLIC_SHARE),
      .video_dir = special(G_USER_DIRECTORY_VIDEOS),
      .resource_dir = executable_folder(),
      .temp_dir = text(g_get_tmp_dir()),
      .app_config_dir = joined(config, identifier),
      .app_data_dir = joined(data, identifier),
      .app_local_data_dir = joined(data, identifier),
      .app_cache_dir = joined(cache, identifier),
      .app_log_dir = joined(joined(data, identifier), "logs"),
      .desktop_dir = special(G_USER_DIRECTORY_DESKTOP),
      .executable_dir = joined(home, ".local/bin"),
      .font_dir = joined(data, "fonts"),
      .runtime_dir = text(g_get_user_runtime_dir()),
      .template_dir = special(G_USER_DIRECTORY_TEMPLATES),
  };
}

}  // namespace velumark::platform::gtk
