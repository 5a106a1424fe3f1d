// A page-level fake model for tests of the AI steps: a shell that answers `llm_complete` and
// `llm_stream` with scripted replies (texts, objects turned into JSON, or functions of the
// request) and says the simulated AI is off, as the back end does.
import { FakeShell, forgetDevFlags } from "./testing";
import type { ModelAnswer, ModelRequest } from "./llm";

export type FakeReply =
  string | object | ((request: ModelRequest) => string | object | Promise<string | object>);

export interface FakeModel {
  shell: FakeShell;
  /** The model requests sent, in order. */
  requests: () => ModelRequest[];
  /** The last user message of each request. */
  lastUserMessages: () => string[];
}

export function modelAnswer(text: string, extra: Partial<ModelAnswer> = {}): ModelAnswer {
  return {
    text,
    inputTokens: 100,
    outputTokens: 50,
    model: "fake-model",
    provider: "anthropic",
    stopReason: "end_turn",
    truncated: false,
    chargedMc: null,
    budgetLeftMc: null,
    ...extra,
  };
}

/**
 * Installs the fake; replies are used in turn (the last one repeats). `stubLlm` sets the
 * developer switch of the simulated AI.
 */
export function fakeModel(
  replies: readonly FakeReply[],
  options: { stubLlm?: boolean } = {},
): FakeModel {
  forgetDevFlags();
  const shell = new FakeShell().install();
  let next = 0;
  shell.answer = async (call) => {
    if (call.cmd === "files_dev_flags")
      return { fixtures: false, stubLlm: options.stubLlm ?? false };
    if (call.cmd !== "llm_complete" && call.cmd !== "llm_stream") return null;
    const request = (call.args as { request: ModelRequest }).request;
    const reply = replies[Math.min(next, replies.length - 1)]!;
    next += 1;
    const value = typeof reply === "function" ? await reply(request) : reply;
    if (typeof value === "object" && value !== null && "text" in value && "model" in value) {
      return { ...modelAnswer(""), ...value };
    }
    return modelAnswer(typeof value === "string" ? value : JSON.stringify(value));
  };
  const requests = () =>
    shell.calls
      .filter((call) => call.cmd === "llm_complete" || call.cmd === "llm_stream")
      .map((call) => (call.args as { request: ModelRequest }).request);
  const lastUserMessages = () =>
    requests().map((request) => request.messages[request.messages.length - 1]?.content ?? "");
  return { shell, requests, lastUserMessages };
}
