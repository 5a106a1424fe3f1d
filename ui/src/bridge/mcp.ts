// The MCP connection of the running app: its switch and status, the registration with Claude
// Desktop and Claude Code, and the page's answer to a tool call the server handed it
// (`mcp://call`). These commands reject with plain Thai strings, which arrive as ordinary
// `Error`s.
import type { McpStatus } from "./commands.gen";
import { invokeText } from "./invoke";
import { checked, z } from "./reply";

export type { McpStatus } from "./commands.gen";

/** The event that carries one tool call to the page. */
export const MCP_CALL_EVENT = "mcp://call";

/** A tool call as the server sends it. */
export interface McpCall {
  id: number;
  name: string;
  args: Record<string, unknown>;
}

const mcpStatusSchema = z.object({
  enabled: z.boolean(),
  running: z.boolean(),
  port: z.number(),
  error: z.nullable(z.string()),
}) satisfies z.ZodMiniType<McpStatus>;

const callSchema = z.object({
  id: z.number(),
  name: z.string(),
  args: z._default(z.record(z.string(), z.unknown()), {}),
});

/** The payload of `mcp://call`, or null when it is not a call the page can answer. */
export function readMcpCall(payload: unknown): McpCall | null {
  const read = callSchema.safeParse(payload);
  return read.success ? read.data : null;
}

export function mcpStatus(): Promise<McpStatus> {
  return invokeText("mcp_status").then(checked("mcp_status", mcpStatusSchema));
}

export function mcpSetEnabled(enabled: boolean): Promise<McpStatus> {
  return invokeText("mcp_set_enabled", { enabled }).then(
    checked("mcp_set_enabled", mcpStatusSchema),
  );
}

/** Answers a tool call: `ok` with the tool's result, or not `ok` with the error's text. */
export async function mcpReply(id: number, ok: boolean, value: unknown): Promise<void> {
  await invokeText("mcp_reply", { id, ok, value: value === undefined ? null : value });
}

const countSchema = z.number();
const foundSchema = z.boolean();

/** How many Claude Desktop configuration files now hold the app's entry. */
export function mcpRegisterDesktop(): Promise<number> {
  return invokeText("mcp_register_desktop").then(checked("mcp_register_desktop", countSchema));
}

export function mcpUnregisterDesktop(): Promise<number> {
  return invokeText("mcp_unregister_desktop").then(checked("mcp_unregister_desktop", countSchema));
}

/** Whether Claude Code now lists the app. */
export function mcpRegisterCode(): Promise<boolean> {
  return invokeText("mcp_register_code").then(checked("mcp_register_code", foundSchema));
}

export function mcpUnregisterCode(): Promise<boolean> {
  return invokeText("mcp_unregister_code").then(checked("mcp_unregister_code", foundSchema));
}
