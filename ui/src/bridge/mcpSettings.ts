// The MCP server's switch and its registration with the Claude applications, for the settings
// screen. These commands reject with plain Thai strings, which arrive as ordinary `Error`s.
import type { McpStatus } from "./commands.gen";
import { invokeText } from "./invoke";
import { checked, z } from "./reply";

const mcpStatusSchema = z.looseObject({
  enabled: z.boolean(),
  running: z.boolean(),
  port: z.number(),
  /** The server's last error text. */
  error: z.nullable(z.string()),
}) satisfies z.ZodMiniType<McpStatus>;
export type McpServerStatus = z.infer<typeof mcpStatusSchema>;

export function mcpStatus(): Promise<McpServerStatus> {
  return invokeText("mcp_status").then(checked("mcp_status", mcpStatusSchema));
}

/** Saves the switch and starts or stops the server. */
export function mcpSetEnabled(enabled: boolean): Promise<McpServerStatus> {
  return invokeText("mcp_set_enabled", { enabled }).then(
    checked("mcp_set_enabled", mcpStatusSchema),
  );
}

/** Adds the entry to Claude Desktop; answers whether Claude Desktop was found. */
export async function mcpRegisterDesktop(): Promise<boolean> {
  const files = checked(
    "mcp_register_desktop",
    z.number(),
  )(await invokeText("mcp_register_desktop"));
  return files > 0;
}

/** Removes our entries from Claude Desktop; answers how many of its files held one. */
export function mcpUnregisterDesktop(): Promise<number> {
  return invokeText("mcp_unregister_desktop").then(checked("mcp_unregister_desktop", z.number()));
}

/** Adds the entry to Claude Code; answers whether Claude Code was found. */
export function mcpRegisterCode(): Promise<boolean> {
  return invokeText("mcp_register_code").then(checked("mcp_register_code", z.boolean()));
}

/** Removes our entries from Claude Code; false when Claude Code or its settings are missing. */
export function mcpUnregisterCode(): Promise<boolean> {
  return invokeText("mcp_unregister_code").then(checked("mcp_unregister_code", z.boolean()));
}
