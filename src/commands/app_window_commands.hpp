// `pick_dialog` (the file dialog in a child process) and `help_window_open` (the guide and the
// chat in windows of their own), both long: each waits on a child or on the network.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::app {

void register_app_window_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::app
