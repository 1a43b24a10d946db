// Any URL the web view may ask for gets an answer from the table, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/asset_resolver.hpp"
#include "shell/test_asset_table.hpp"

namespace {

const velumark::AssetTable& table() {
  static velumark::testing::TestAssetTable assets;
  // The entries are added once, by the initializer of this static. Statics in a function are
  // initialized in order, so they are in place before the table below is taken from assets.
  static const bool filled = [] {
    assets.add("/index.html", "landing")
        .add("/favicon.ico", std::string("\x00\x00\x01\x00", 4))
        .add("/app/index.html", "application")
        .add("/app/assets/index.js", "export{}")
        .add("/notes/caf\xC3\xA9.txt", "caf\xC3\xA9");
    return true;
  }();
  static const velumark::AssetTable table = (static_cast<void>(filled), assets.table());
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  // The input is tried as a whole URL and again as the path behind the shell's origin, so inputs
  // without a scheme also exercise the path lookup.
  for (const std::string_view prefix : {"", "velumark://localhost/"}) {
    const auto response = velumark::resolve_asset(table(), std::string(prefix) + std::string(url));
    if (response.status != 200 && response.status != 500) std::abort();
    if (response.status == 200 && response.content_type.empty()) std::abort();
  }
  return 0;
}
