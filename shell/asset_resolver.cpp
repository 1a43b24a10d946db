/*
 * Turns a shell URL into a response by trying a short list of asset keys and answering with the
 * first hit. The start page closes the list, so an unknown path gets that page with status 200,
 * and 500 remains for a table that cannot deliver even it.
 */
#include "shell/asset_resolver.hpp"

#include <array>

#include "core/percent_decode.hpp"
#include "shell/content_type.hpp"
#include "shell/log.hpp"

namespace velumark {
namespace {

std::string_view path_of(std::string_view url) {
  if (!url.starts_with(shell_origin)) return {};
  auto path = url.substr(shell_origin.size());
  // The query and fragment never name an asset.
  return path.substr(0, path.find_first_of("?#"));
}

std::string request_path(std::string_view url) {
  auto path = path_of(url);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) return "index.html";
  return decoded.substr(1);
}

}  // namespace

AssetResponse resolve_asset(const AssetTable& table, std::string_view url) {
  const std::string path = request_path(url);
  // For "/app/" the path is "app", so the keys tried are "/app", "/app.html", "/app/index.html"
  // and "/index.html".
  const std::array candidates{path, path + ".html", path + "/index.html", std::string("index.html")};
  for (const auto& candidate : candidates) {
    const std::string key = "/" + candidate;
    if (auto bytes = table.get(key)) {
      // The type follows the candidate that matched, not the requested path, and is worked out
      // before the bytes are moved away.
      const auto type = content_type_for(candidate, *bytes);
      return {200, std::string(type), std::move(*bytes)};
    }
    log_debug("asset not found: " + key);
  }
  const std::string message = "asset not found: " + path;
  return {500, "text/plain", std::vector<std::uint8_t>(message.begin(), message.end())};
}

}  // namespace velumark
