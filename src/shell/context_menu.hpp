// The main web view's context menu is the page's, not a browser's: the stock entries that
// navigate (back, forward, stop, reload), open or download links, images and media, or inspect
// the page are taken out; the editing entries of text fields (cut, copy, paste, delete, select
// all, spelling, input methods, emoji) and copying a selection stay.
#pragma once

#include <webkit2/webkit2.h>

namespace zorvik::shell {

// Whether an entry with this stock action stays in the menu. Anything not known to be an
// editing entry goes, so an entry a later WebKit adds never reaches the page by default.
bool keeps_context_menu_action(WebKitContextMenuAction action);

// Removes the entries that do not stay, and separators left at either end or doubled. Answers
// whether anything is left to show.
bool filter_context_menu(WebKitContextMenu* menu);

// The main web view's `context-menu` handler: the filtered menu, or none at all.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                         WebKitHitTestResult* hit, gpointer data);

}  // namespace zorvik::shell
