#pragma once

#include <string>

#include "host/fs/user_dirs.hpp"

namespace velumark::platform::gtk {

/// The per-user folders from GLib's XDG look-ups; the application's own folders are named after `identifier`.
UserDirs read_user_dirs(const std::string& identifier);

}  // namespace velumark::platform::gtk
