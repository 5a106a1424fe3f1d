// The model-and-tools loop of one chat turn: the model answers, its tool calls run through the
// page's executor (costly ones after the user's approval, long ones followed to their end), the
// results go back, until the model stops calling tools or sixteen rounds have passed.
import { errorText, isErrorRecord } from "../bridge/errors";
import { thAgent } from "../i18n/thAgent";
import { manifestTool, needsApproval } from "../mcp/manifest";
import type { Executor } from "../mcp/tools/executor";
import { costNote, stepLabel } from "./steps";
import type {
  ChatStep,
  LoopMessage,
  Provider,
  ToolCall,
  ToolDefinition,
  ToolResult,
} from "./types";
import { isJsonRecord } from "../lib/json/record";
import { codePointCount, cutToLimit } from "../lib/thai/graphemes";

export const MAX_ROUNDS = 16;
export const POLL_MS = 1500;
export const FOLLOW_LIMIT_MS = 20 * 60 * 1000;
export const MAX_RESULT = 6000;

const S = thAgent.steps;

export interface Approval {
  step: ChatStep;
  /** "ไม่หักเครดิต", "ประมาณ n เครดิต" or "ใช้ AI / เสียงของคุณ". */
  cost: string;
  /** The tool's own words about the cost. */
  note: string;
}

export interface TurnInput {
  provider: Provider;
  executor: Executor;
  system: string;
  /** The history and the new user message; the loop appends to it. */
  messages: LoopMessage[];
  tools: readonly ToolDefinition[];
  signal: AbortSignal;
  /** The whole answer text so far. */
  onText(text: string): void;
  /** The turn's steps after every change. */
  onSteps(steps: readonly ChatStep[]): void;
  /** Asks the user to approve a costly step; false when declined. */
  approve(approval: Approval): Promise<boolean>;
  /** The scene number of a scene id of the open clip. */
  sceneNumber?: (id: string) => number | undefined;
  sleep?: (ms: number, signal: AbortSignal) => Promise<void>;
  now?: () => number;
}

export interface TurnOutcome {
  text: string;
  steps: ChatStep[];
  stopped: boolean;
  error?: string;
}

const defaultSleep = (ms: number, signal: AbortSignal) =>
  new Promise<void>((resolve) => {
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      signal.removeEventListener("abort", done);
      resolve();
    }
    signal.addEventListener("abort", done, { once: true });
  });

/** A result as the model reads it: strings as they are, the rest as JSON, cut when long. */
export function resultContent(result: unknown): string {
  const text = typeof result === "string" ? result : (JSON.stringify(result) ?? "null");
  const kept = cutToLimit(text, MAX_RESULT);
  return codePointCount(text) > MAX_RESULT ? `${kept}…(ตัด)` : kept;
}

let stepCounter = 0;

export async function runTurn(input: TurnInput): Promise<TurnOutcome> {
  const { provider, executor, messages, signal } = input;
  const sleep = input.sleep ?? defaultSleep;
  const now = input.now ?? Date.now;
  const steps: ChatStep[] = [];
  const texts: string[] = [];
  const publish = () => input.onSteps(steps.map((s) => ({ ...s })));
  const shown = (partial: string) => [...texts, partial.trim()].filter(Boolean).join("\n\n");

  const newStep = (call: ToolCall): ChatStep => {
    stepCounter += 1;
    const step: ChatStep = {
      id: `s${stepCounter}`,
      tool: call.name,
      label: stepLabel(call.name, call.args, input.sceneNumber),
      status: "running",
    };
    steps.push(step);
    publish();
    return step;
  };
  const set = (step: ChatStep, change: Partial<ChatStep>) => {
    Object.assign(step, change);
    publish();
  };

  /** Follows a started job until it is no longer running; the last status. */
  async function follow(step: ChatStep, jobId: string): Promise<Record<string, unknown>> {
    const end = now() + FOLLOW_LIMIT_MS;
    for (;;) {
      await sleep(POLL_MS, signal);
      if (signal.aborted) return { status: "running", note: S.leftRunning };
      if (now() >= end) return { status: "running", note: S.stillRunning };
      const status = (await executor.call("get_job_status", { job_id: jobId })) as Record<
        string,
        unknown
      >;
      if (status.status !== "running") return status;
      const detail = [status.message, status.step].find((v) => typeof v === "string" && v);
      set(step, {
        ...(typeof status.percent === "number" ? { pct: status.percent } : {}),
        ...(detail ? { detail: detail as string } : {}),
      });
    }
  }

  async function runCall(call: ToolCall): Promise<ToolResult> {
    const reply = (content: unknown, isError = false): ToolResult => ({
      id: call.id,
      name: call.name,
      content: resultContent(content),
      isError,
    });
    const step = newStep(call);
    if (call.invalid !== undefined) {
      set(step, { status: "error", detail: S.badArgs });
      return reply(
        { error: "arguments were not valid JSON — call again with a JSON object" },
        true,
      );
    }
    const tool = manifestTool(call.name);
    if (!tool || !executor.names.includes(call.name)) {
      set(step, { status: "error", detail: S.unknownTool });
      return reply({ error: `unknown tool ${call.name}` }, true);
    }
    try {
      let result: unknown;
      if (needsApproval(tool)) {
        // The model's own `confirm` never counts: the user approves first.
        const { confirm: _dropped, ...args } = call.args;
        result = await executor.call(call.name, args);
        const asked = result as Record<string, unknown> | null;
        if (asked && typeof asked === "object" && asked.needs_confirm === true) {
          set(step, { status: "waiting" });
          const approved = !signal.aborted && (await input.approve({ step, ...costNote(asked) }));
          if (!approved || signal.aborted) {
            set(step, { status: "declined", detail: S.declined });
            return reply({
              declined: true,
              message: "The user did not approve this. Do not call it again unless they ask.",
            });
          }
          set(step, { status: "running" });
          result = await executor.call(call.name, { ...args, confirm: true });
        }
      } else {
        result = await executor.call(call.name, call.args);
      }
      const record = isJsonRecord(result) ? result : null;
      if (record && typeof record.job_id === "string" && call.name !== "get_job_status") {
        let status: Record<string, unknown>;
        try {
          status = await follow(step, record.job_id);
        } catch (error) {
          status = { status: "error", error: errorText(error) };
        }
        const merged = { ...record, ...status };
        if (status.status === "error" || status.status === "cancelled") {
          const detail = typeof status.error === "string" ? status.error : S.cancelled;
          set(step, { status: "error", detail });
          return reply(merged, true);
        }
        const note = typeof status.note === "string" ? status.note : undefined;
        set(step, {
          status: "done",
          ...(note ? { detail: note } : {}),
          pct: note ? step.pct : 100,
        });
        return reply(merged);
      }
      const message = record && typeof record.message === "string" ? record.message : undefined;
      set(step, { status: "done", ...(message ? { detail: message } : {}) });
      return reply(result ?? null);
    } catch (error) {
      const message = errorText(error);
      set(step, { status: "error", detail: message });
      return reply({ error: message }, true);
    }
  }

  let rounds = 0;
  for (;;) {
    if (signal.aborted) return { text: shown(""), steps, stopped: true };
    if (rounds === MAX_ROUNDS) {
      texts.push(thAgent.continueHint);
      break;
    }
    rounds += 1;
    let turn;
    try {
      turn = await provider.turn(input.system, messages, input.tools, {
        onText: (partial) => input.onText(shown(partial)),
        signal,
      });
    } catch (error) {
      const cancelled = signal.aborted || (isErrorRecord(error) && error.code === "cancelled");
      if (cancelled) return { text: shown(""), steps, stopped: true };
      return { text: shown(""), steps, stopped: false, error: errorText(error) };
    }
    if (turn.text.trim()) texts.push(turn.text.trim());
    input.onText(shown(""));
    if (turn.toolCalls.length === 0) break;
    messages.push({
      role: "assistant",
      text: turn.text,
      toolCalls: turn.toolCalls,
      raw: turn.raw,
      rawProvider: turn.provider,
    });
    const results: ToolResult[] = [];
    for (const call of turn.toolCalls) {
      if (signal.aborted) {
        results.push({
          id: call.id,
          name: call.name,
          content: resultContent({ error: "skipped", message: "stopped by the user" }),
          isError: true,
        });
        continue;
      }
      results.push(await runCall(call));
    }
    messages.push({ role: "user", text: "", toolResults: results });
  }
  input.onText(shown(""));
  return { text: shown(""), steps, stopped: false };
}
