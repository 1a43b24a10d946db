#pragma once

#include <functional>

#include "core/host_service.hpp"
#include "shell/page_actions.hpp"

namespace velumark {

/// What the page tells the application menu: which of its items its current screen can carry out.
/// `offered` hears each accepted set, on the worker thread that ran the request.
HostService app_menu_service(std::function<void(PageActions)> offered);

}  // namespace velumark
