// The MCP bridge role (`zorvik --mcp`), as far as the process entry needs it: it opens no
// window and starts nothing of the application.
#pragma once

#include <span>
#include <string_view>

namespace zorvik::app {

// False at once when no argument equals "--mcp". Otherwise runs the bridge until standard
// input ends and answers true. FIXME: the MCP server does not exist yet, so the bridge answers
// nothing; it reads its input to the end and stops.
bool mcp_stdio_bridge(std::span<const std::string_view> arguments);

}  // namespace zorvik::app
