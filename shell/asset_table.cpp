/*
 * Finds a stored asset by binary search and decompresses it anew on each call. The table only
 * views its entries, so their storage must outlive it, and they must be sorted by key or the
 * search misses.
 */
#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace velumark {

AssetTable::AssetTable(std::span<const StoredAsset> sorted_entries, std::span<const std::string_view> script_sources)
    : entries_(sorted_entries), script_sources_(script_sources) {}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                      [](const StoredAsset& entry, std::string_view k) { return entry.key < k; });
  if (found == entries_.end() || found->key != key) return std::nullopt;
  // One spare byte keeps the buffer non-null for empty files and exposes a value longer than recorded.
  std::vector<std::uint8_t> bytes(found->size + 1);
  std::size_t decoded_size = bytes.size();
  const auto status =
      BrotliDecoderDecompress(found->compressed.size(), found->compressed.data(), &decoded_size, bytes.data());
  // For a recorded size of 5 the buffer holds 6: a 6-byte value decodes but fails the size
  // comparison, and a longer one fails in the decoder.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != found->size) return std::nullopt;
  bytes.pop_back();
  return bytes;
}

}  // namespace velumark
