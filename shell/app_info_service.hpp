#pragma once

#include "core/host_service.hpp"
#include "shell/app_config.hpp"

namespace velumark {

/// The shell's built-in application information: name, version and identifier.
HostService app_info_service(const AppConfig& config);

}  // namespace velumark
