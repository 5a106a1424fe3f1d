// The scripts the screen recorder puts into pages: the page helper `window.__zvrec` (the ring,
// the fake pointer, the click pulse, form preparation, text search, measuring), the same-tab
// script (every navigation stays in its tab) and, in rehearsal, the no-sockets script (put into
// workers too, evaluated before they start).
#pragma once

#include <string_view>

namespace zorvik::screenrec {

std::string_view page_helper_script();
std::string_view same_tab_script();
std::string_view no_sockets_script();

}  // namespace zorvik::screenrec
