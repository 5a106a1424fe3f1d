// Inside the shell: building the further web windows (see `WebWindowSpec`).
#pragma once

#include "shell/shell.hpp"

#include <webkit2/webkit2.h>

namespace zorvik::shell {

struct ShellCore;

// Builds, shows and starts loading the window; on the main thread.
GtkWindow* build_web_window(ShellCore& core, const WebWindowSpec& spec);

// The web view a window built here holds.
WebKitWebView* web_view_of(GtkWindow* window);

}  // namespace zorvik::shell
