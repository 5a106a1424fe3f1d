// The JSON task runner behind every structured AI step: ask, pull one JSON object out of the
// answer, check it, and when it cannot be used tell the model what was wrong and ask once more.
import { cancelledError, isErrorRecord, pageError } from "../../bridge";
import type { ModelAnswer, ModelMessage, ModelRequest } from "./calls";
import { aiModelCall } from "./modelCall";
import type { ParseResult } from "./schema";
import { withTaskRole } from "./tasks";
import { thTools } from "../../i18n/thTools";

export const PIPELINE_ERROR_MESSAGE = "AI ตอบกลับในรูปแบบที่ใช้ไม่ได้ ลองกดสร้างใหม่อีกครั้ง";
export const CALL_FAILED_MESSAGE = thTools.aiTasks.callFailed;
export const TRUNCATED_PROBLEM =
  "the reply was cut off (too long) — return a shorter, complete JSON object";

/** The answer of a JSON task could not be used, even after the retries. */
export class PipelineError extends Error {
  readonly code = "invalid_output";
  /** The problems of the last attempt. */
  readonly details: string[];

  constructor(details: string[]) {
    super(PIPELINE_ERROR_MESSAGE);
    this.name = "PipelineError";
    this.details = details;
  }
}

/** The retry message: the problems, then the demand for one clean JSON object. */
export function retryMessage(problems: readonly string[]): string {
  return [
    "Your previous reply could not be used. Problems:",
    ...problems.map((problem) => `- ${problem}`),
    "Return the corrected result as ONE JSON object only (no prose, no markdown fences), same schema.",
  ].join("\n");
}

const FENCED = /```(?:json)?([\s\S]*?)```/i;

/** The JSON value of a model's text, or the parser's complaint. */
export function parseJsonText(
  text: string,
): { ok: true; value: unknown } | { ok: false; problem: string } {
  const fenced = FENCED.exec(text);
  const candidate = (fenced ? fenced[1] : text).trim();
  let lastError: unknown;
  try {
    return { ok: true, value: JSON.parse(candidate) };
  } catch (error) {
    lastError = error;
  }
  // Models often wrap the object in a sentence; the outermost braces usually hold it.
  const first = text.indexOf("{");
  const last = text.lastIndexOf("}");
  if (first !== -1 && last > first) {
    try {
      return { ok: true, value: JSON.parse(text.slice(first, last + 1)) };
    } catch (error) {
      lastError = error;
    }
  }
  const message = lastError instanceof Error ? lastError.message : String(lastError);
  return { ok: false, problem: `not valid JSON (${message})` };
}

/** Reads one attempt's answer: its problems, or the checked value. */
export function readJsonAnswer<T>(
  answer: Pick<ModelAnswer, "text" | "truncated">,
  parse: (value: unknown) => ParseResult<T>,
): ParseResult<T> {
  if (answer.truncated) return { ok: false, errors: [TRUNCATED_PROBLEM] };
  const json = parseJsonText(answer.text ?? "");
  if (!json.ok) return { ok: false, errors: [json.problem] };
  return parse(json.value);
}

export interface JsonTaskMeta {
  attempts: number;
  promptVersion: string;
  model: string;
  inputTokens: number;
  outputTokens: number;
}

export interface JsonTaskResult<T> {
  value: T;
  meta: JsonTaskMeta;
}

export interface JsonTaskOptions {
  /** Extra attempts after the first (default 1, so at most two). */
  retries?: number;
  /** The whole text of the current attempt so far. */
  onText?: (text: string, attempt: number) => void;
  onMode?: (streaming: boolean) => void;
  signal?: AbortSignal;
  /** Replaces the model call (tests). */
  llm?: typeof aiModelCall;
}

export interface SchemaLike<T> {
  parse(value: unknown): ParseResult<T>;
}

/**
 * Runs a JSON task: the request goes out with its task's role and `json` set; an answer that
 * fails to parse or check is sent back with its problems; after the last attempt the problems
 * raise `PipelineError`.
 */
export async function runJsonTask<T>(
  request: ModelRequest,
  checker: SchemaLike<T>,
  promptVersion: string,
  options: JsonTaskOptions = {},
): Promise<JsonTaskResult<T>> {
  const { signal, onMode } = options;
  const call = options.llm ?? aiModelCall;
  const attemptsAllowed = 1 + Math.max(0, Math.floor(options.retries ?? 1));
  const base = withTaskRole({ ...request, json: true }, promptVersion);
  const messages: ModelMessage[] = [...base.messages];
  let inputTokens = 0;
  let outputTokens = 0;
  let problems: string[] = [];

  for (let attempt = 1; attempt <= attemptsAllowed; attempt += 1) {
    if (signal?.aborted) throw cancelledError();
    const onText = options.onText ? (text: string) => options.onText?.(text, attempt) : undefined;
    let answer: ModelAnswer;
    try {
      answer = await call({ ...base, messages: [...messages] }, { onText, onMode, signal });
    } catch (error) {
      if (signal?.aborted) throw cancelledError();
      if (isErrorRecord(error)) throw error;
      throw pageError("internal", CALL_FAILED_MESSAGE);
    }
    if (signal?.aborted) throw cancelledError();
    inputTokens += answer.inputTokens ?? 0;
    outputTokens += answer.outputTokens ?? 0;

    const result = readJsonAnswer(answer, (value) => checker.parse(value));
    if (result.ok) {
      return {
        value: result.value,
        meta: { attempts: attempt, promptVersion, model: answer.model, inputTokens, outputTokens },
      };
    }
    problems = result.errors;
    messages.push(
      { role: "assistant", content: answer.text ?? "" },
      { role: "user", content: retryMessage(problems) },
    );
  }
  throw new PipelineError(problems);
}
