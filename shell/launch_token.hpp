#pragma once

#include <string>
#include <string_view>

namespace velumark {

/// A fresh random token per launch; only the bridge injected into the shell's own pages knows it.
std::string make_launch_token();

/// Compares in time independent of where the texts differ.
bool same_token(std::string_view expected, std::string_view given);

}  // namespace velumark
