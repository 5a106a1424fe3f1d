// One turn of a tool-calling model through the back end (`llm_agent`): the system text, the
// conversation with its tool calls and results, and the tools; the visible text streams over a
// per-call channel. Aborting cancels the back end's stream and rejects `cancelled` at once. A
// plain browser has no model to call: there the turn rejects with the page's `browser` error.
import { Channel } from "./channel";
import type { AgentReply, AgentRequest } from "./commands.gen";
import { browserAiError, cancelledError } from "./errors";
import { isInShell } from "./internals";
import { invoke } from "./invoke";
import { newStreamId } from "./jobs";
import type { StreamMessage } from "./llm";

export type { AgentMessage, AgentReply, AgentRequest, AgentTool } from "./commands.gen";

export interface AgentTurnCallbacks {
  /** The whole visible text received so far. */
  onText?: (text: string) => void;
  signal?: AbortSignal;
}

export function llmAgent(
  request: AgentRequest,
  callbacks: AgentTurnCallbacks = {},
): Promise<AgentReply> {
  const { onText, signal } = callbacks;
  if (signal?.aborted) return Promise.reject(cancelledError());
  if (!isInShell()) return Promise.reject(browserAiError());

  const streamId = newStreamId("agent");
  let text = "";
  let settled = false;
  const channel = new Channel<StreamMessage>((message) => {
    if (settled || message.type !== "delta") return;
    text += message.text;
    onText?.(text);
  });

  return new Promise<AgentReply>((resolve, reject) => {
    const onAbort = () => {
      if (settled) return;
      settled = true;
      channel.release();
      invoke("llm_stream_cancel", { streamId }).catch(() => {});
      reject(cancelledError());
    };
    signal?.addEventListener("abort", onAbort, { once: true });
    invoke("llm_agent", { request, streamId, onEvent: channel }).then(
      (reply) => {
        signal?.removeEventListener("abort", onAbort);
        if (settled) return;
        settled = true;
        resolve(reply);
      },
      (error: unknown) => {
        signal?.removeEventListener("abort", onAbort);
        if (settled) return;
        settled = true;
        // A failed turn may never send its end marker.
        channel.release();
        reject(error);
      },
    );
  });
}
