#pragma once

#include "shell/app_config.hpp"
#include "shell/asset_table.hpp"
#include "shell/permission_set.hpp"

namespace velumark {

/// Everything fixed at build time that the running application needs.
struct AppContext {
  AppConfig config;
  MainWindowConfig main_window;
  PermissionSet permissions;
  const AssetTable* assets;
};

/// Builds the context on a dedicated thread with an 8 MiB stack and waits for it.
/// Ends the process with status 101 when the thread cannot be made or the build fails.
AppContext build_app_context();

}  // namespace velumark
