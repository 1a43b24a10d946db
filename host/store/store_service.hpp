#pragma once

#include "core/host_service.hpp"
#include "host/store/open_stores.hpp"

namespace velumark {

/// The "store" service: the page's key-value settings files. `stores` must outlive the service;
/// its exit work writes every open store.
HostService store_service(OpenStores& stores);

}  // namespace velumark
