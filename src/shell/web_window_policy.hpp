// What a further web window does with a request to show an address, apart from the web view's
// signals so that it can be checked without one. The window's navigation rule is for what its
// main frame shows: pages embedded in it (a video, a form) load whatever their rule would say,
// and a new window is always refused.
#pragma once

#include "shell/shell.hpp"

namespace zorvik::shell {

// When the web view asks. It names no frame for a navigation: the frame is known only once the
// reply arrives, or when a main-frame load fails before one does.
enum class WebWindowStage { navigation = 1, new_window, response, load_failure };
enum class WebWindowFrame { unknown = 1, main, embedded };

enum class WebWindowAction {
  proceed = 1,   // the web view goes on as it would by itself
  stop,          // stopped, nothing else happens (a failed load shows no error page)
  open_outside,  // stopped, and the address goes to the default browser
};

// `outcome` is the window's navigation rule for the address. Non-web schemes are stopped in every
// frame as soon as they are asked for; an address for the browser is decided once the frame is
// known.
WebWindowAction web_window_action(WebWindowStage stage, WebWindowFrame frame,
                                  NavigationOutcome outcome);

}  // namespace zorvik::shell
