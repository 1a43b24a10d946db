/*
 * Provides the host operation through which the page reports its available actions, parsing the
 * request body and passing the result to a callback.
 */
#include "shell/app_menu_service.hpp"

#include <utility>

namespace velumark {

HostService app_menu_service(std::function<void(PageActions)> offered) {
  Operation set_available = [offered = std::move(offered)](const HostRequest& request,
                                                           const FileScope&) -> Result<HostReply> {
    const auto actions = read_page_actions(request.body, request.operation);
    // A body that cannot be read ends here, so the callback hears only sets that parsed.
    if (!actions.ok()) return Failure{actions.error()};
    offered(actions.value());
    return HostReply::json(nullptr);
  };
  return HostService{
      .name = "app_menu",
      .operations = {{"set_available", std::move(set_available)}},
      .initialize = {},
      .on_exit = {},
  };
}

}  // namespace velumark
