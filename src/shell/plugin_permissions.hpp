// The shell commands the page may call: `plugin:<plugin>|<command>`, checked against the one
// grant of the main window before anything runs. Window-changing commands are outside it; the
// page only reads window state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::shell {

struct PluginCommand {
  std::string plugin;
  std::string command;
};

// "plugin:event|listen" → {event, listen}; nothing for a name of another form.
std::optional<PluginCommand> parse_plugin_command(std::string_view name);

// Whether the main window's grant holds the command (101 commands in all).
bool plugin_command_granted(std::string_view plugin, std::string_view command);

// The rejection of a command outside the grant: "plugin:<p>|<c> not allowed".
std::string plugin_not_allowed_text(std::string_view plugin, std::string_view command);

}  // namespace zorvik::shell
