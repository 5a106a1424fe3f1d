// Tool calls that the MCP server hands to the page (`mcp://call`) and the page's answer to each
// (`mcp_reply`). The server's switch and registrations are the settings screen's client
// (`mcpSettings.ts`). The command rejects with plain Thai strings, which arrive as `Error`s.
import { invokeText } from "./invoke";
import { z } from "./reply";

/** The event that carries one tool call to the page. */
export const MCP_CALL_EVENT = "mcp://call";

/** A tool call as the server sends it. */
export interface McpCall {
  id: number;
  name: string;
  args: Record<string, unknown>;
}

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

/** Answers a tool call: `ok` with the tool's result, or not `ok` with the error's text. */
export async function mcpReply(id: number, ok: boolean, value: unknown): Promise<void> {
  await invokeText("mcp_reply", { id, ok, value: value === undefined ? null : value });
}
