#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_table.hpp"

namespace velumark {

/// The origin of the shell's own pages.
inline constexpr std::string_view shell_origin = "velumark://localhost";

struct AssetResponse {
  int status;
  std::string content_type;
  std::vector<std::uint8_t> body;
};

/// Answers a request URL of the shell's scheme from the asset table, with the fall-backs to pages.
AssetResponse resolve_asset(const AssetTable& table, std::string_view url);

}  // namespace velumark
