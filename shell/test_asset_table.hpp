#pragma once

#include <brotli/encode.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "shell/asset_table.hpp"

namespace velumark::testing {

/// An asset table made in the test from plain files, compressed like the generator does.
class TestAssetTable {
 public:
  TestAssetTable() = default;
  // Entries point into this object's own storage, so it cannot be copied.
  TestAssetTable(const TestAssetTable&) = delete;
  TestAssetTable& operator=(const TestAssetTable&) = delete;
  TestAssetTable(TestAssetTable&&) = delete;

  TestAssetTable& add(std::string key, std::string bytes) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                          reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data());
    out.resize(size);
    return add_stored(std::move(key), std::move(out), bytes.size());
  }

  /// Stores bytes as they are, for values that must fail to decompress.
  TestAssetTable& add_stored(std::string key, std::vector<std::uint8_t> stored, std::size_t size) {
    keys_.push_back(std::move(key));
    blobs_.push_back(std::move(stored));
    entries_.push_back({keys_.back(), blobs_.back(), size});
    std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return *this;
  }

  [[nodiscard]] AssetTable table() const { return AssetTable(entries_, {}); }

 private:
  std::deque<std::string> keys_;
  std::deque<std::vector<std::uint8_t>> blobs_;
  std::vector<StoredAsset> entries_;
};

}  // namespace velumark::testing
