#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace velumark {

/// The menu items the page carries out: the shell only passes the choice on, and offers each item
/// only while the page says its screen can do it.
enum class PageAction : std::size_t { new_note, open_folder, about };

inline constexpr std::size_t page_action_count = 3;

/// The actions the page offers now; none until its screen says otherwise.
using PageActions = std::bitset<page_action_count>;

/// The name of an action between the page and the shell ("new-note").
std::string_view page_action_name(PageAction action);

/// The actions named by a request's arguments `{"actions": ["new-note", ...]}`; refuses any other shape,
/// an unknown name or one named twice, worded as the argument error of `operation`.
Result<PageActions> read_page_actions(std::span<const std::uint8_t> body, std::string_view operation);

}  // namespace velumark
