#include "shell/bridge_script.hpp"

namespace velumark {

std::string bridge_script_with_token(std::string_view script, std::string_view token) {
  constexpr std::string_view placeholder = "__VELUMARK_LAUNCH_TOKEN__";
  std::string result(script);
  // The asset generator guarantees exactly one placeholder.
  const auto at = result.find(placeholder);
  if (at != std::string::npos) result.replace(at, placeholder.size(), token);
  return result;
}

}  // namespace velumark
