// Which role this process plays, from its command line: the file-dialog child ("--pick-dialog"
// as the first argument after the program's path), the MCP bridge ("--mcp" at any later
// position), or the application. Both switches match byte for byte only: no prefix, letter
// case or "=value" variant counts.
#pragma once

#include <span>
#include <string_view>

namespace zorvik::app {

enum class ProcessRole { dialog_child = 1, mcp_bridge, application };

inline constexpr std::string_view kPickDialogSwitch = "--pick-dialog";
inline constexpr std::string_view kMcpSwitch = "--mcp";

// `arguments` excludes the program's path.
ProcessRole choose_process_role(std::span<const std::string_view> arguments);

// True when any argument equals "--mcp".
bool asks_for_mcp_bridge(std::span<const std::string_view> arguments);

}  // namespace zorvik::app
