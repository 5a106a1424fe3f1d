// The generated application context: everything the program knows about itself at build time
// (identity, the main window, the page's security policy, the updater settings, the opener
// scope and the embedded front end), built once at start-up and handed whole to the shell.
#pragma once

#include "shell/shell.hpp"

#include <expected>
#include <string>

namespace zorvik::app {

struct AppContext {
  shell::ShellConfig shell;  // product name, version, identifier, windows, policy, updater …
  std::string authors;
  std::string description;
};

// The literals of this build; never fails.
AppContext build_app_context();

// Builds the context on a thread of its own with an 8 MiB stack and waits for it. The error is
// the start-up stop's text: "unable to create thread with 8MiB stack", or the line for a
// context that failed while it was being built.
inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;
std::expected<AppContext, std::string> build_app_context_on_own_thread();

}  // namespace zorvik::app
