#include "app/mcp_bridge_entry.hpp"

#include "app/process_role.hpp"
#include "mcp/stdio_bridge.hpp"

#include <unistd.h>

#include <csignal>

namespace zorvik::app {

bool mcp_stdio_bridge(std::span<const std::string_view> arguments) {
  if (!asks_for_mcp_bridge(arguments)) {
    return false;
  }
  // A client that goes away must end the bridge through a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  mcp::run_stdio_bridge(STDIN_FILENO, STDOUT_FILENO);
  return true;
}

}  // namespace zorvik::app
