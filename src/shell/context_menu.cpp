/*
 * Trims WebKit's stock context menu down to the entries on an allow list before it is shown. The
 * signal handler passes the menu to the filter, which asks the allow list about each entry that is
 * not a separator and changes the menu in place. The handler then turns the filter's answer round,
 * since its TRUE suppresses the menu.
 */
#include "shell/context_menu.hpp"

#include <vector>

namespace zorvik::shell {

bool keeps_context_menu_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
      return true;
    default:
      return false;
  }
}

bool filter_context_menu(WebKitContextMenu* menu) {
  // Entries are only collected during the walk and removed afterwards, so the list is not changed
  // while its nodes are being followed.
  std::vector<WebKitContextMenuItem*> drop;
  bool previous_was_separator = true;  // a separator at the start goes
  WebKitContextMenuItem* trailing_separator = nullptr;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (previous_was_separator) {
        drop.push_back(item);
      } else {
        trailing_separator = item;
        previous_was_separator = true;
      }
      continue;
    }
    // Separators were handled above, since they carry no action on the allow list. A dropped entry
    // leaves previous_was_separator alone, so the separators on both sides of it count as doubled.
    // For Back, separator, Copy, separator, Reload, the first separator goes as leading, the
    // second as trailing, and only Copy stays.
    if (!keeps_context_menu_action(webkit_context_menu_item_get_stock_action(item))) {
      drop.push_back(item);
      continue;
    }
    previous_was_separator = false;
    trailing_separator = nullptr;
  }
  if (trailing_separator != nullptr) {
    drop.push_back(trailing_separator);
  }
  for (auto* item : drop) {
    webkit_context_menu_remove(menu, item);
  }
  return webkit_context_menu_get_n_items(menu) > 0;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  // TRUE: nothing is shown (an empty menu would still open as a sliver).
  return filter_context_menu(menu) ? FALSE : TRUE;
}

}  // namespace zorvik::shell
