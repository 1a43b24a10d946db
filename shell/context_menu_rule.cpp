#include "shell/context_menu_rule.hpp"

namespace velumark {

std::vector<bool> kept_menu_items(std::span<const MenuItemKind> items) {
  std::vector<bool> kept(items.size(), false);
  // A separator met since the last item that stays: it stays too once another such item follows.
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t separator = none;
  bool any_kept = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    switch (items[i]) {
      case MenuItemKind::separator:
        if (any_kept && separator == none) separator = i;
        break;
      case MenuItemKind::editing:
      case MenuItemKind::spelling:
      case MenuItemKind::copying:
        if (separator != none) kept[separator] = true;
        separator = none;
        kept[i] = true;
        any_kept = true;
        break;
      case MenuItemKind::other:
        break;
    }
  }
  return kept;
}

}  // namespace velumark
