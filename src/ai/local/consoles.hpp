// Visible terminal windows for what the user does by hand: signing in to an agent, installing
// one, or a plain shell. Each runs in the user's terminal (x-terminal-emulator, else $TERMINAL),
// in a session of its own: it is not tied to any job and stays when the application ends. The
// install console leaves an exit file and a log that the setup status reads.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai::local {

// `text` quoted for the POSIX shell: between single quotes, each single quote written as '\''.
std::string shell_quote(std::string_view text);

// The sign-in console of `tool`; the error is the Thai rejection text.
std::expected<void, std::string> open_login_console(std::string_view tool);

// The install console of `tool` by `method`; the error is the Thai rejection text.
std::expected<void, std::string> open_install_console(std::string_view tool,
                                                      std::string_view method);

// A plain terminal in the home folder (the temporary folder without one); the error is the Thai
// rejection text.
std::expected<void, std::string> open_terminal();

// The terminal program and its arguments that run `command` (empty: a plain shell).
std::optional<std::vector<std::string>> terminal_command(const std::vector<std::string>& command);

}  // namespace zorvik::ai::local
