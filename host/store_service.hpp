#pragma once

#include "host/settings_store.hpp"
#include "shell/host_service.hpp"

namespace velumark {

/// The "store" service: the page's key-value settings files. `stores` must outlive the service;
/// its exit work writes every open store.
HostService store_service(SettingsStore& stores);

}  // namespace velumark
