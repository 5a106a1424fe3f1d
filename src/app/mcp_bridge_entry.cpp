#include "app/mcp_bridge_entry.hpp"

#include "app/process_role.hpp"

#include <unistd.h>

#include <cerrno>

namespace zorvik::app {

bool mcp_stdio_bridge(std::span<const std::string_view> arguments) {
  if (!asks_for_mcp_bridge(arguments)) {
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR)
      continue;
    if (read <= 0)
      break;
  }
  return true;
}

}  // namespace zorvik::app
