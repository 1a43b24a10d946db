#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velumark {

/// One stored asset: its key ("/" + path in the built interface) and its brotli-compressed bytes.
struct StoredAsset {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
  std::size_t size;
};

/// The interface's files, compressed, sorted by key; identical files share one stored value.
class AssetTable {
 public:
  AssetTable(std::span<const StoredAsset> sorted_entries, std::span<const std::string_view> script_sources);

  /// The decompressed bytes in a fresh buffer; absent when missing or when the value fails to decompress.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  [[nodiscard]] std::span<const StoredAsset> entries() const { return entries_; }
  /// "'sha256-…'" digests of the script assets, for a content security policy's script sources.
  [[nodiscard]] std::span<const std::string_view> script_sources() const { return script_sources_; }

 private:
  std::span<const StoredAsset> entries_;
  std::span<const std::string_view> script_sources_;
};

/// The table generated from the built interface at build time.
const AssetTable& embedded_assets();

/// The page bridge script; holds the launch-token placeholder exactly once.
std::string_view embedded_bridge_script();

}  // namespace velumark
