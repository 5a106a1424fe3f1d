// The MCP bridge role (`zorvik --mcp`), as far as the process entry needs it: it opens no
// window and starts nothing of the application.
#pragma once

#include <span>
#include <string_view>

namespace zorvik::app {

// False at once when no argument equals "--mcp". Otherwise runs the bridge between standard
// input and standard output (mcp/stdio_bridge.hpp) until the input ends, and answers true.
bool mcp_stdio_bridge(std::span<const std::string_view> arguments);

}  // namespace zorvik::app
