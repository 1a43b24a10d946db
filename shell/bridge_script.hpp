#pragma once

#include <string>
#include <string_view>

namespace velumark {

/// The bridge script with this launch's token in place of its placeholder.
std::string bridge_script_with_token(std::string_view script, std::string_view token);

}  // namespace velumark
