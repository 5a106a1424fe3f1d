// The MCP server's switch and its registration with the Claude applications, for the settings
// screen. These commands reject with plain Thai strings, which arrive as ordinary `Error`s.
import type { McpStatus } from "./commands.gen";
import { invokeText } from "./invoke";

export type McpServerStatus = McpStatus;

export function mcpStatus(): Promise<McpServerStatus> {
  return invokeText("mcp_status");
}

/** Saves the switch and starts or stops the server. */
export function mcpSetEnabled(enabled: boolean): Promise<McpServerStatus> {
  return invokeText("mcp_set_enabled", { enabled });
}

/** Adds the entry to Claude Desktop; answers whether Claude Desktop was found. */
export async function mcpRegisterDesktop(): Promise<boolean> {
  return (await invokeText("mcp_register_desktop")) > 0;
}

/** Removes our entries from Claude Desktop; answers how many of its files held one. */
export function mcpUnregisterDesktop(): Promise<number> {
  return invokeText("mcp_unregister_desktop");
}

/** Adds the entry to Claude Code; answers whether Claude Code was found. */
export function mcpRegisterCode(): Promise<boolean> {
  return invokeText("mcp_register_code");
}

/** Removes our entries from Claude Code; false when Claude Code or its settings are missing. */
export function mcpUnregisterCode(): Promise<boolean> {
  return invokeText("mcp_unregister_code");
}
