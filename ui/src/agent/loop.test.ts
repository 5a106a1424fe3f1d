// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Executor } from "../mcp/tools/executor";
import { MAX_RESULT, MAX_ROUNDS, runTurn, type Approval, type TurnInput } from "./loop";
import { readToolBlocks } from "./providers";
import type { LoopMessage, Provider, ProviderTurn, ToolCall } from "./types";

const turn = (text: string, toolCalls: ToolCall[] = []): ProviderTurn => ({
  text,
  toolCalls,
  raw: { own: text },
  provider: "anthropic",
  model: "claude-sonnet-5-5",
  stopReason: null,
  truncated: false,
});

/** A model that answers from a list of turns (the last one again when the list runs out). */
function scriptedModel(turns: (ProviderTurn | Error)[]) {
  const seen: LoopMessage[][] = [];
  const provider: Provider = {
    async turn(_system, messages, _tools, { onText }) {
      seen.push(messages.map((m) => ({ ...m })));
      const next = turns[Math.min(seen.length - 1, turns.length - 1)]!;
      if (next instanceof Error) throw next;
      onText?.(next.text);
      return next;
    },
  };
  return { provider, seen };
}

/** An executor whose tools answer from a table; every call is recorded. */
function tableExecutor(answer: (name: string, args: Record<string, unknown>) => unknown) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const executor: Executor = {
    names: ["render", "get_job_status", "list_scenes", "synthesize_voice", "set_scene_text"],
    job: () => null,
    async call(name, args) {
      calls.push({ name, args });
      const result = answer(name, args);
      if (result instanceof Error) throw result;
      return result;
    },
  };
  return { executor, calls };
}

async function run(provider: Provider, executor: Executor, extra: Partial<TurnInput> = {}) {
  const approvals: Approval[] = [];
  const texts: string[] = [];
  let clock = 0;
  const outcome = await runTurn({
    provider,
    executor,
    system: "system",
    messages: [{ role: "user", text: "ตัดต่อให้หน่อย" }],
    tools: [],
    signal: new AbortController().signal,
    onText: (text) => texts.push(text),
    onSteps: () => undefined,
    approve: async (approval) => {
      approvals.push(approval);
      return true;
    },
    sceneNumber: (id) => ({ p1: 1, p2: 2 })[id],
    sleep: async (ms) => void (clock += ms),
    now: () => clock,
    ...extra,
  });
  return { outcome, approvals, texts };
}

describe("costly tools", () => {
  it("asks the user even when the model passed confirm, then follows the job to its end", async () => {
    const model = scriptedModel([
      turn("จะตัดต่อให้", [
        { id: "c1", name: "render", args: { project_id: "p", ratio: "9:16", confirm: true } },
      ]),
      turn("เสร็จแล้ว"),
    ]);
    let polls = 0;
    const { executor, calls } = tableExecutor((name, args) => {
      if (name === "render" && args.confirm !== true) {
        return {
          needs_confirm: true,
          message: "ตัดต่อคลิปนี้ (ไม่หักเครดิต) — ถามผู้ใช้ก่อน",
          ratio: "9:16",
          credits: 0,
        };
      }
      if (name === "render") return { job_id: "mcp-1", clip_id: "c", ratio: "9:16" };
      polls += 1;
      return polls < 3
        ? { job_id: "mcp-1", status: "running", percent: 40 * polls, step: "กำลังตัดต่อ" }
        : { job_id: "mcp-1", status: "done", percent: 100, result: { path: "/out.mp4" } };
    });
    const { outcome, approvals } = await run(model.provider, executor);
    expect(calls.map((c) => [c.name, c.args.confirm])).toEqual([
      ["render", undefined],
      ["render", true],
      ["get_job_status", undefined],
      ["get_job_status", undefined],
      ["get_job_status", undefined],
    ]);
    expect(approvals).toEqual([
      {
        step: expect.objectContaining({ label: "ตัดต่อ 9:16" }),
        cost: "ไม่หักเครดิต",
        note: "ตัดต่อคลิปนี้ (ไม่หักเครดิต)",
      },
    ]);
    expect(outcome.steps).toEqual([
      expect.objectContaining({ tool: "render", status: "done", pct: 100 }),
    ]);
    expect(outcome.text).toBe("จะตัดต่อให้\n\nเสร็จแล้ว");
    // The model gets the job's last status with its result, and its own message back unchanged.
    const second = model.seen[1]!;
    expect(second[1]).toMatchObject({
      role: "assistant",
      raw: { own: "จะตัดต่อให้" },
      rawProvider: "anthropic",
    });
    const result = JSON.parse(second[2]!.toolResults![0]!.content);
    expect(result).toMatchObject({ status: "done", result: { path: "/out.mp4" }, clip_id: "c" });
  });

  it("a declined step tells the model not to ask again; a failed job is an error result", async () => {
    const model = scriptedModel([
      turn("", [
        { id: "a", name: "synthesize_voice", args: { project_id: "p" } },
        { id: "b", name: "render", args: { project_id: "p" } },
      ]),
      turn("ไม่เป็นไร"),
    ]);
    const { executor } = tableExecutor((name, args) => {
      if (name === "get_job_status") {
        return { job_id: "mcp-2", status: "error", error: "ไม่มีคีย์ · ใส่คีย์ก่อน" };
      }
      if (args.confirm !== true)
        return {
          needs_confirm: true,
          message: "เสียง — ถาม",
          ...(name === "render" ? { credits: 0 } : {}),
        };
      return { job_id: "mcp-2" };
    });
    const answers = [false, true];
    const { outcome } = await run(model.provider, executor, {
      approve: async () => answers.shift()!,
    });
    expect(outcome.steps.map((s) => [s.tool, s.status, s.detail])).toEqual([
      ["synthesize_voice", "declined", "ไม่ได้อนุมัติ"],
      ["render", "error", "ไม่มีคีย์ · ใส่คีย์ก่อน"],
    ]);
    const [declined, failed] = model.seen[1]!.at(-1)!.toolResults!;
    expect(JSON.parse(declined!.content)).toEqual({
      declined: true,
      message: "The user did not approve this. Do not call it again unless they ask.",
    });
    expect(failed).toMatchObject({ isError: true });
  });
});

describe("the loop", () => {
  it("stops after sixteen rounds of tool calls with the continue hint", async () => {
    const model = scriptedModel([
      turn("อ่านฉาก", [{ id: "x", name: "list_scenes", args: { project_id: "p" } }]),
    ]);
    const { executor, calls } = tableExecutor(() => ({ scenes: [] }));
    const { outcome } = await run(model.provider, executor);
    expect(model.seen).toHaveLength(MAX_ROUNDS);
    expect(calls).toHaveLength(MAX_ROUNDS);
    expect(outcome.text.endsWith('หยุดไว้ก่อน — ทำหลายขั้นแล้ว พิมพ์ "ต่อ" เพื่อให้ทำต่อ')).toBe(true);
  });

  it("answers unreadable and unknown calls with errors and goes on; a thrown tool error too", async () => {
    const { calls: parsed, text } = readToolBlocks(
      'ดูก่อน\n```tool\n{"name": "list_scenes", "arguments": {"project_id": "p"}}\n```\n```tool\n{"name": "set_scene_text", "args": {oops}\n```',
    );
    expect(text).toBe("ดูก่อน");
    expect(parsed).toEqual([
      { id: "t1", name: "list_scenes", args: { project_id: "p" } },
      { id: "t2", name: "?", args: {}, invalid: '{"name": "set_scene_text", "args": {oops}' },
    ]);
    const model = scriptedModel([
      turn(text, [
        ...parsed,
        { id: "t3", name: "delete_everything", args: {} },
        { id: "t4", name: "set_scene_text", args: {} },
      ]),
      turn("จบ"),
    ]);
    const { executor } = tableExecutor((name) =>
      name === "set_scene_text"
        ? new Error("ต้องระบุ project_id")
        : { scenes: ["x".repeat(MAX_RESULT + 10)] },
    );
    const { outcome } = await run(model.provider, executor);
    expect(outcome.steps.map((s) => [s.label, s.status, s.detail])).toEqual([
      ["อ่านฉาก", "done", undefined],
      ["?", "error", "คำสั่งไม่ครบ"],
      ["delete_everything", "error", "ไม่รู้จักเครื่องมือนี้"],
      ["แก้ข้อความฉาก", "error", "ต้องระบุ project_id"],
    ]);
    const results = model.seen[1]!.at(-1)!.toolResults!;
    expect(results[0]!.content.endsWith("…(ตัด)")).toBe(true);
    expect(results[0]!.content).toHaveLength(MAX_RESULT + "…(ตัด)".length);
    expect(JSON.parse(results[1]!.content)).toEqual({
      error: "arguments were not valid JSON — call again with a JSON object",
    });
    expect(JSON.parse(results[2]!.content)).toEqual({ error: "unknown tool delete_everything" });
    expect(results.map((r) => r.isError)).toEqual([false, true, true, true]);
  });

  it("ends with the model's error, or stopped when the user stopped it", async () => {
    const failing = scriptedModel([
      Object.assign(new Error("x"), { code: "rate_limited", message: "ช้าลงหน่อย" }) as Error,
    ]);
    const { executor } = tableExecutor(() => ({}));
    expect((await run(failing.provider, executor)).outcome).toMatchObject({
      stopped: false,
      error: "ช้าลงหน่อย",
    });

    const stop = new AbortController();
    const model = scriptedModel([
      turn("", [
        { id: "a", name: "list_scenes", args: {} },
        { id: "b", name: "list_scenes", args: {} },
      ]),
    ]);
    const stopping = tableExecutor(() => {
      stop.abort();
      return { scenes: [] };
    });
    const { outcome } = await run(model.provider, stopping.executor, { signal: stop.signal });
    expect(outcome.stopped).toBe(true);
    expect(stopping.calls).toHaveLength(1);
    expect(model.seen).toHaveLength(1);
  });

  it("leaves a followed job running when the user stops waiting", async () => {
    const stop = new AbortController();
    const model = scriptedModel([turn("", [{ id: "a", name: "render", args: {} }])]);
    const { executor } = tableExecutor((_name, args) =>
      args.confirm === true
        ? { job_id: "mcp-3" }
        : { needs_confirm: true, message: "m", credits: 0 },
    );
    const { outcome } = await run(model.provider, executor, {
      signal: stop.signal,
      sleep: async () => stop.abort(),
    });
    expect(outcome.steps[0]).toMatchObject({
      status: "done",
      detail: "ผู้ใช้กดหยุดรอ — งานยังทำต่อในแอป",
    });
    expect(outcome.stopped).toBe(true);
  });
});
