import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeShell, uninstallShell, type RecordedCall } from "../../bridge/testing";
import {
  AI_CREDITS_EVENT,
  llmCall,
  llmComplete,
  llmStream,
  type ModelAnswer,
  type ModelRequest,
} from "./calls";

afterEach(() => uninstallShell());

const request: ModelRequest = {
  system: "s",
  messages: [{ role: "user", content: "สวัสดี" }],
  role: "fast",
  maxTokens: 100,
};

const answer = (text: string, extra: Partial<ModelAnswer> = {}): ModelAnswer => ({
  text,
  inputTokens: 10,
  outputTokens: 5,
  model: "m",
  provider: "anthropic",
  stopReason: "end_turn",
  truncated: false,
  chargedMc: null,
  budgetLeftMc: null,
  ...extra,
});

/** A shell whose `llm_stream` stays open until the test settles it. */
function streamingShell() {
  const shell = new FakeShell().install();
  let settle!: { resolve: (value: ModelAnswer) => void; reject: (error: unknown) => void };
  shell.answer = (call: RecordedCall) => {
    if (call.cmd === "llm_stream_cancel") return true;
    if (call.cmd !== "llm_stream") return null;
    return new Promise<ModelAnswer>((resolve, reject) => {
      settle = { resolve, reject };
    });
  };
  const streamCall = () => shell.calls.find((call) => call.cmd === "llm_stream")!;
  const channelId = () =>
    Number(String((streamCall().args as { onEvent: string }).onEvent).split(":")[1]);
  return { shell, settle: () => settle, streamCall, channelId };
}

describe("outside the shell", () => {
  it("rejects model calls with the browser error", async () => {
    const browser = { code: "browser", message: "เรียก AI ได้เฉพาะในแอป Zorvik", status: 0 };
    await expect(llmComplete(request)).rejects.toEqual(browser);
    await expect(llmStream(request, { onText: () => {} })).rejects.toEqual(browser);
  });
});

describe("llmStream", () => {
  it("passes whole text so far and the mode, then answers", async () => {
    const { shell, settle, streamCall, channelId } = streamingShell();
    const texts: string[] = [];
    const modes: boolean[] = [];
    const pending = llmStream(request, {
      onText: (t) => texts.push(t),
      onMode: (m) => modes.push(m),
    });
    await Promise.resolve();
    expect(streamCall().args).toMatchObject({
      request,
      streamId: expect.stringMatching(/^s[0-9a-z]+-\d+$/),
    });
    shell.call(channelId(), { index: 1, message: { type: "delta", text: "ดี" } });
    shell.call(channelId(), { index: 0, message: { type: "mode", streaming: true } });
    shell.call(channelId(), { index: 2, message: { type: "delta", text: "ครับ" } });
    settle().resolve(answer("ดีครับ"));
    await expect(pending).resolves.toMatchObject({ text: "ดีครับ" });
    expect(modes).toEqual([true]);
    expect(texts).toEqual(["ดี", "ดีครับ"]);
  });

  it("cancels on abort and ignores the back end's late answer", async () => {
    const { shell, settle, streamCall, channelId } = streamingShell();
    const texts: string[] = [];
    const controller = new AbortController();
    const pending = llmStream(request, { onText: (t) => texts.push(t), signal: controller.signal });
    await Promise.resolve();
    const streamId = (streamCall().args as { streamId: string }).streamId;
    shell.call(channelId(), { index: 0, message: { type: "delta", text: "ก" } });

    controller.abort();
    settle().resolve(answer("late answer"));
    shell.call(channelId(), { index: 1, message: { type: "delta", text: "ข" } });

    await expect(pending).rejects.toEqual({ code: "cancelled", message: "ยกเลิกแล้ว", status: 0 });
    expect(shell.calls.filter((call) => call.cmd === "llm_stream_cancel")).toEqual([
      expect.objectContaining({ args: { streamId } }),
    ]);
    expect(texts).toEqual(["ก"]);
  });

  it("ignores a failing cancel command", async () => {
    const { shell } = streamingShell();
    const inner = shell.answer;
    shell.answer = (call) => {
      if (call.cmd === "llm_stream_cancel") throw new Error("gone");
      return inner(call);
    };
    const controller = new AbortController();
    const pending = llmStream(request, { signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toMatchObject({ code: "cancelled" });
  });

  it("rejects at once for an already aborted signal, without calling the back end", async () => {
    const shell = new FakeShell().install();
    const controller = new AbortController();
    controller.abort();
    await expect(llmStream(request, { signal: controller.signal })).rejects.toMatchObject({
      code: "cancelled",
    });
    expect(shell.calls).toEqual([]);
  });

  it("passes the back end's error record on unchanged", async () => {
    const shell = new FakeShell().install();
    const record = { code: "no_key", message: "ยังไม่ได้ใส่ key" };
    shell.answer = () => Promise.reject(record);
    await expect(llmStream(request, { onText: () => {} })).rejects.toBe(record);
    await expect(llmComplete(request)).rejects.toBe(record);
  });
});

describe("llmCall", () => {
  it("streams only with a callback or a signal", async () => {
    const shell = new FakeShell().install();
    shell.answer = () => answer("x");
    await llmCall(request);
    await llmCall(request, { signal: new AbortController().signal });
    expect(shell.calls.map((call) => call.cmd)).toEqual(["llm_complete", "llm_stream"]);
    expect(shell.calls[0].args).toEqual({ request });
  });
});

describe("credits event", () => {
  it("fires after a charged answer and after a credits failure, not otherwise", async () => {
    const shell = new FakeShell().install();
    const heard = vi.fn();
    window.addEventListener(AI_CREDITS_EVENT, heard);
    try {
      shell.answer = () => answer("x");
      await llmComplete(request);
      expect(heard).not.toHaveBeenCalled();

      shell.answer = () => answer("x", { chargedMc: 120 });
      await llmComplete(request);
      expect(heard).toHaveBeenCalledTimes(1);

      shell.answer = () => Promise.reject({ code: "rorov_credits", message: "เครดิตไม่พอ" });
      await expect(llmComplete(request)).rejects.toMatchObject({ code: "rorov_credits" });
      expect(heard).toHaveBeenCalledTimes(2);

      // A stream the user cancelled may still have been charged when its answer lands.
      const { settle } = streamingShell();
      const controller = new AbortController();
      const pending = llmStream(request, { signal: controller.signal });
      await Promise.resolve();
      controller.abort();
      settle().resolve(answer("late", { chargedMc: 40 }));
      await expect(pending).rejects.toMatchObject({ code: "cancelled" });
      await vi.waitFor(() => expect(heard).toHaveBeenCalledTimes(3));
    } finally {
      window.removeEventListener(AI_CREDITS_EVENT, heard);
    }
  });
});
