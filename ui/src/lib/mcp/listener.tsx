// The MCP tool-call listener, mounted once by the shell, inside the desktop app only: each
// `mcp://call` is answered by the page's executor, which loads with the first call.
import { useEffect } from "react";
import { isInShell, subscribe } from "../../bridge/start";
import { MCP_CALL_EVENT, readMcpCall } from "../../bridge/mcp";
import { useFlow, useFlowHost } from "../../app/flow";
import { useLatest } from "../../app/useLatest";

export function McpListener() {
  const host = useFlowHost();
  const { voiceover, ...flow } = useFlow();
  const latest = useLatest({ host, operations: flow, voiceover });
  useEffect(() => {
    if (!isInShell()) return;
    return subscribe(MCP_CALL_EVENT, (event) => {
      const call = readMcpCall(event.payload);
      if (!call) return;
      void import("./serve").then((serve) => serve.answerCall(latest.current, call));
    });
  }, [latest]);
  return null;
}
