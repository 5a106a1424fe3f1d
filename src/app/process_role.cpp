/*
 * Picks the process role by comparing whole arguments with the two switches.
 */
#include "app/process_role.hpp"

#include <algorithm>

namespace zorvik::app {

bool asks_for_mcp_bridge(std::span<const std::string_view> arguments) {
  return std::ranges::find(arguments, kMcpSwitch) != arguments.end();
}

ProcessRole choose_process_role(std::span<const std::string_view> arguments) {
  // Tested first, so `--pick-dialog --mcp` is the dialog child, but `--mcp --pick-dialog` is the
  // bridge.
  if (!arguments.empty() && arguments.front() == kPickDialogSwitch) {
    return ProcessRole::dialog_child;
  }
  if (asks_for_mcp_bridge(arguments)) {
    return ProcessRole::mcp_bridge;
  }
  return ProcessRole::application;
}

}  // namespace zorvik::app
