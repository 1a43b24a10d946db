/*
 * Cuts down the menu WebKit proposes just before it is shown. Each item is sorted into a kind, the
 * shared rule decides from the list of kinds which to keep, and the rest are removed from WebKit's
 * own menu.
 */
#include "shell/platform/gtk/gtk_context_menu.hpp"

#include <vector>

#include "shell/context_menu_rule.hpp"

namespace velumark::platform::gtk {
namespace {

MenuItemKind kind_of(WebKitContextMenuItem* item) {
  // Separators are told apart first, since they carry no action to sort them by.
  if (webkit_context_menu_item_is_separator(item)) return MenuItemKind::separator;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return MenuItemKind::editing;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return MenuItemKind::spelling;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
      return MenuItemKind::copying;
    // Whatever is not listed above, including actions a later WebKitGTK may add, counts as other.
    default:
      return MenuItemKind::other;
  }
}

// The link items go too: opening a link here would pass by the page's own click handler.
gboolean trim(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // Gathered before anything is removed, because removal changes the list being walked. Both
  // vectors share their indexes: kinds[2] and kept[2] speak of items[2].
  std::vector<WebKitContextMenuItem*> items;
  std::vector<MenuItemKind> kinds;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(node->data));
    kinds.push_back(kind_of(items.back()));
  }
  const std::vector<bool> kept = kept_menu_items(kinds);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!kept[i]) webkit_context_menu_remove(menu, items[i]);
  }
  // TRUE tells WebKit the signal is handled, so no empty menu pops up; FALSE lets it show what
  // remains.
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

}  // namespace

void trim_context_menus(WebKitWebView* view) { g_signal_connect(view, "context-menu", G_CALLBACK(trim), nullptr); }

}  // namespace velumark::platform::gtk
