// The frame shared by every AI task: one editor preamble, the channel context, the task's own
// instructions and the schema of its answer. A task is versioned so that stored results say
// which prompt made them.
import type { ModelRequest } from "./calls";
import { runJsonTask, type JsonTaskOptions, type JsonTaskResult } from "./runner";
import type { Checker } from "./schema";

/** Version of the whole prompt set; bumped whenever the shared frame changes. */
export const PROMPT_SET_VERSION = "2026-10-20.5";

export const EDITOR_PREAMBLE = [
  "You are the AI editor inside Zorvik, a Thai-first desktop app that turns raw talking-head footage into short videos.",
  "Write every user-facing string in natural spoken Thai, except English terms the channel writes in English.",
  "Follow the channel context below: the master prompt, banned words and learned rules override your own taste.",
  "Reply with ONE JSON object only — no prose before or after, no markdown fences — matching the schema exactly.",
].join("\n");

/** An AI task of the page: id, version, instructions, user message and answer schema. */
export interface AiTask<Input, Output> {
  id: string;
  version: number | string;
  instructions: string;
  user: (input: Input) => string;
  schema: Checker<Output>;
}

export interface TaskId {
  id: string;
  version: number | string;
}

/** "<task>@<version>", the form the role mapping reads. */
export function taskVersion(task: TaskId): string {
  return `${task.id}@${task.version}`;
}

/** "<task>@<version>/<prompt-set date>", stored with results as their `promptVersion`. */
export function promptVersionStamp(task: TaskId): string {
  return `${taskVersion(task)}/${PROMPT_SET_VERSION}`;
}

/**
 * Preamble, blank line, channel context, blank line, "## Task (<id>)", the instructions, blank
 * line, "## Output schema (JSON)" and the schema's description.
 */
export function buildSystemPrompt(parts: {
  taskId: string;
  instructions: string;
  context: string;
  schema: string;
}): string {
  const context = parts.context.trim() === "" ? [] : [parts.context, ""];
  return [
    EDITOR_PREAMBLE,
    "",
    ...context,
    `## Task (${parts.taskId})`,
    parts.instructions,
    "",
    "## Output schema (JSON)",
    parts.schema,
  ].join("\n");
}

export interface TaskRunOptions extends JsonTaskOptions {
  /** The channel context text (see `channelContext`). */
  context: string;
  maxTokens: number;
  images?: string[];
}

/** The model request of a task for one input. */
export function taskRequest<Input, Output>(
  task: AiTask<Input, Output>,
  input: Input,
  options: Pick<TaskRunOptions, "context" | "maxTokens" | "images">,
): ModelRequest {
  const request: ModelRequest = {
    system: buildSystemPrompt({
      taskId: task.id,
      instructions: task.instructions,
      context: options.context,
      schema: task.schema.describe(),
    }),
    messages: [{ role: "user", content: task.user(input) }],
    maxTokens: options.maxTokens,
    json: true,
  };
  if (options.images && options.images.length > 0) request.images = options.images;
  return request;
}

/** Runs a task through the JSON task runner; `meta.promptVersion` is the full stamp. */
export function runTask<Input, Output>(
  task: AiTask<Input, Output>,
  input: Input,
  options: TaskRunOptions,
): Promise<JsonTaskResult<Output>> {
  const { context, maxTokens, images, ...runner } = options;
  return runJsonTask(
    taskRequest(task, input, { context, maxTokens, images }),
    task.schema,
    promptVersionStamp(task),
    runner,
  );
}
