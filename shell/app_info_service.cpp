/*
 * Offers three operations that ignore their request and reply with a fixed text from the
 * configuration.
 */
#include "shell/app_info_service.hpp"

#include <string>

namespace velumark {
namespace {

Operation answer(std::string_view text) {
  // The closure owns a copy of the text, so it stays valid however long the operation is kept.
  return [value = std::string(text)](const HostRequest&, const FileScope&) -> Result<HostReply> {
    return HostReply::json(value);
  };
}

}  // namespace

HostService app_info_service(const AppConfig& config) {
  return HostService{
      .name = "app",
      .operations = {{"name", answer(config.product_name)},
                     {"version", answer(config.version)},
                     {"identifier", answer(config.identifier)}},
      .initialize = {},
      .on_exit = {},
  };
}

}  // namespace velumark
