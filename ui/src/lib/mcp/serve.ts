// The MCP listener's answering half, loaded with the first tool call: one executor for the whole
// page session, whose answer (or error text) goes back to the server through `mcp_reply`.
import { errorText } from "../../bridge/errors";
import { mcpReply, type McpCall } from "../../bridge/mcp";
import { pageToolHost, type PageFlow } from "./pageHost";
import { createExecutor, type Executor } from "./tools/executor";

let executor: Executor | undefined;

/** The text of a failure: an error's message, else the value as text. */
export function failureText(error: unknown): string {
  return errorText(error, JSON.stringify(error) ?? String(error));
}

export async function answerCall(flow: PageFlow, call: McpCall): Promise<void> {
  executor ??= createExecutor(pageToolHost(flow));
  let ok = true;
  let value: unknown;
  try {
    value = await executor.call(call.name, call.args);
  } catch (error) {
    ok = false;
    value = failureText(error);
  }
  // The server may have given up on the call; a failed answer changes nothing here.
  await mcpReply(call.id, ok, value ?? null).catch(() => undefined);
}
