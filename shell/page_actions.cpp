/*
 * Translates between the names the page uses for its actions and the bits the shell keeps, with
 * one table for both directions. Reading stops at the first fault and returns a failure, so a
 * caller never gets a partly filled set.
 */
#include "shell/page_actions.hpp"

#include <array>
#include <string>

#include "core/json_depth.hpp"

namespace velumark {
namespace {

// In the order of PageAction, whose values are the index here and the bit in PageActions:
// "open-folder" is 1 in each.
constexpr std::array<std::string_view, page_action_count> names{"new-note", "open-folder", "about"};

Failure invalid(std::string_view operation, std::string_view reason) {
  return Failure{"invalid args `actions` for command `" + std::string(operation) + "`: " + std::string(reason)};
}

}  // namespace

std::string_view page_action_name(PageAction action) { return names.at(static_cast<std::size_t>(action)); }

Result<PageActions> read_page_actions(std::span<const std::uint8_t> body, std::string_view operation) {
  const auto parsed = parse_json_within_depth(body);
  if (!parsed.ok() || !parsed.value().is_object()) {
    return invalid(operation, "the request body is not a JSON object of named arguments");
  }
  const auto found = parsed.value().find("actions");
  if (found == parsed.value().end() || !found->is_array()) return invalid(operation, "expected an array of names");
  PageActions actions;
  for (const auto& item : *found) {
    if (!item.is_string()) return invalid(operation, "expected an array of names");
    const auto& name = item.get_ref<const std::string&>();
    // The search ends at names.size() when nothing matches; that must be refused before test(),
    // which throws for a bit out of range.
    std::size_t index = 0;
    while (index < names.size() && names.at(index) != name) ++index;
    if (index == names.size()) return invalid(operation, "unknown action `" + name + "`");
    if (actions.test(index)) return invalid(operation, "action `" + name + "` named twice");
    actions.set(index);
  }
  return actions;
}

}  // namespace velumark
