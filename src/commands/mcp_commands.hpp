// The MCP server's commands: the status and the switch (`mcp_status`, `mcp_set_enabled`), the
// front end's answer to a tool call (`mcp_reply`) and the registration with Claude Desktop and
// Claude Code. They reject with plain Thai texts.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::mcp {

void register_mcp_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::mcp
