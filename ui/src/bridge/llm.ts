// Model calls through the back end: complete in one answer, or stream over a per-call channel.
// The back end picks the source and model from the request's role. A plain browser has no model
// to call: there every call rejects with the page's own `browser` error.
import { AI_CREDITS_EVENT } from "./ai";
import { Channel } from "./channel";
import type { LlmResult } from "./commands.gen";
import { browserAiError, cancelledError, isErrorRecord } from "./errors";
import { isInShell } from "./internals";
import { invoke } from "./invoke";
import { newStreamId } from "./jobs";
import type { ModelRole } from "./shapes/aiCatalog";

export interface ModelMessage {
  role: "user" | "assistant";
  content: string;
}

export interface ModelRequest {
  system: string;
  messages: ModelMessage[];
  role?: ModelRole;
  maxTokens: number;
  /** The answer must be one JSON object. */
  json?: boolean;
  /** How hard a reasoning model thinks (`medium`, `high`). */
  effort?: string;
  /** Pictures for the model: absolute paths of JPEG, PNG or WebP files in the projects folder. */
  images?: string[];
}

/**
 * A model's answer as the page handles it: the back end's, whose token counts are null when the
 * source reported none, and whose credits (milli-credits, counted by the Rorov service) the
 * page's own answers (the simulated AI, tests) may leave out.
 */
export type ModelAnswer = Omit<LlmResult, "chargedMc" | "budgetLeftMc"> &
  Partial<Pick<LlmResult, "chargedMc" | "budgetLeftMc">>;

export interface StreamCallbacks {
  /** The whole text received so far. */
  onText?: (text: string) => void;
  /** Whether the source streams at all (local agents answer in one piece). */
  onMode?: (streaming: boolean) => void;
  signal?: AbortSignal;
}

/** Messages of a model call's channel. */
export type StreamMessage = { type: "mode"; streaming: boolean } | { type: "delta"; text: string };

function announceCredits(chargedMc: number | null | undefined): void {
  if (typeof window === "undefined") return;
  window.dispatchEvent(new CustomEvent(AI_CREDITS_EVENT, { detail: { chargedMc } }));
}

function noteAnswer(answer: ModelAnswer): ModelAnswer {
  if (answer && typeof answer.chargedMc === "number") announceCredits(answer.chargedMc);
  return answer;
}

function noteFailure(error: unknown): never {
  if (isErrorRecord(error) && error.code === "rorov_credits") announceCredits(null);
  throw error;
}

/** One answer for the whole request. */
export async function llmComplete(request: ModelRequest): Promise<ModelAnswer> {
  if (!isInShell()) throw browserAiError();
  try {
    return noteAnswer(await invoke("llm_complete", { request }));
  } catch (error) {
    noteFailure(error);
  }
}

/**
 * Streams the answer. Aborting cancels the back end's stream and rejects `cancelled` at once;
 * an answer that arrives afterwards is dropped.
 */
export function llmStream(
  request: ModelRequest,
  callbacks: StreamCallbacks = {},
): Promise<ModelAnswer> {
  const { onText, onMode, signal } = callbacks;
  if (signal?.aborted) return Promise.reject(cancelledError());
  if (!isInShell()) return Promise.reject(browserAiError());

  const streamId = newStreamId();
  let text = "";
  let settled = false;
  const channel = new Channel<StreamMessage>((message) => {
    if (settled) return;
    if (message.type === "mode") onMode?.(message.streaming);
    else if (message.type === "delta") {
      text += message.text;
      onText?.(text);
    }
  });

  return new Promise<ModelAnswer>((resolve, reject) => {
    const onAbort = () => {
      if (settled) return;
      settled = true;
      channel.release();
      invoke("llm_stream_cancel", { streamId }).catch(() => {});
      reject(cancelledError());
    };
    signal?.addEventListener("abort", onAbort, { once: true });

    invoke("llm_stream", { request, streamId, onEvent: channel }).then(
      (answer) => {
        signal?.removeEventListener("abort", onAbort);
        if (settled) {
          // The caller gave up, but a charged answer still used the account's credits.
          noteAnswer(answer);
          return;
        }
        settled = true;
        resolve(noteAnswer(answer));
      },
      (error: unknown) => {
        signal?.removeEventListener("abort", onAbort);
        if (settled) return;
        settled = true;
        // A failed stream may never send its end marker.
        channel.release();
        try {
          noteFailure(error);
        } catch (failure) {
          reject(failure);
        }
      },
    );
  });
}

/** Streams when any callback or a signal is given, else completes. */
export function llmCall(
  request: ModelRequest,
  callbacks: StreamCallbacks = {},
): Promise<ModelAnswer> {
  if (callbacks.onText || callbacks.onMode || callbacks.signal)
    return llmStream(request, callbacks);
  return llmComplete(request);
}
