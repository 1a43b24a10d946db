#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace velumark {

/// How `load` opens a store that is not open yet.
struct StoreLoadOptions {
  nlohmann::json defaults = nlohmann::json::object();  // the cache before the file is read
  // After a change, the wait for quiet before the file is written; none: no auto-save; zero: at once.
  std::optional<std::chrono::milliseconds> auto_save = std::chrono::milliseconds(100);
  std::optional<std::string> serializer;    // a registered name instead of JSON
  std::optional<std::string> deserializer;  // a registered name instead of JSON
  bool create_new = false;                  // replace a store open for the path, from the defaults alone
  bool override_defaults = false;           // the file's members replace the defaults instead of going over them
};

/// Reads the `options` argument of `operation` (absent or null: every default). Unknown members are
/// ignored; a known one of the wrong type fails with the shell's argument error.
Result<StoreLoadOptions> parse_store_load_options(const nlohmann::json& options, std::string_view operation);

}  // namespace velumark
