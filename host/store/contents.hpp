#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "host/store/codec.hpp"

namespace velumark {

/// The members of the store file at `path`, or why it gives none (unreadable, not parsable, not an object).
Result<nlohmann::json> read_store_members(const std::filesystem::path& path, const StoreDeserializer& deserialize);

/// The members that a store file's bytes hold, or why they hold none (not parsable, not an object).
Result<nlohmann::json> parse_store_members(std::string_view bytes, const StoreDeserializer& deserialize);

/// The cache a read of the file gives: its members over the defaults, or alone when they override them.
nlohmann::json merge_over_defaults(nlohmann::json defaults, const nlohmann::json& members, bool override_defaults);

}  // namespace velumark
