// What every writing step shares: the banned-word check of the AI's Thai text, and running a
// step (its system prompt from the shared frame, its prompt version stamp).
import { buildSystemPrompt, promptVersionStamp, type TaskId } from "../ai/prompt";
import type { ModelRequest } from "../ai/calls";
import {
  runJsonTask,
  type JsonTaskOptions,
  type JsonTaskResult,
  type SchemaLike,
} from "../ai/runner";
import type { RefineProblem } from "../ai/schema";

/** The banned terms a text uses (as substrings). */
export function bannedIn(text: string, terms: readonly string[]): string[] {
  return terms.filter((term) => term !== "" && text.includes(term));
}

/** The banned-word problem of a text at a path, or nothing. */
export function bannedProblem(text: string, terms: readonly string[], at: string): RefineProblem[] {
  const words = bannedIn(text, terms);
  return words.length > 0 ? [{ at, problem: `uses banned word(s) ${words.join(", ")}` }] : [];
}

export type StepOptions = JsonTaskOptions;

export interface StepRequest<T> {
  task: TaskId;
  instructions: string;
  context: string;
  user: string;
  checker: SchemaLike<T> & { describe(): string };
  maxTokens: number;
  role?: ModelRequest["role"];
  images?: string[];
  /** Messages after the first user message (a second round). */
  more?: ModelRequest["messages"];
}

/** The model request of a step. */
export function stepModelRequest<T>(step: StepRequest<T>): ModelRequest {
  return {
    system: buildSystemPrompt({
      taskId: step.task.id,
      instructions: step.instructions,
      context: step.context,
      schema: step.checker.describe(),
    }),
    messages: [{ role: "user", content: step.user }, ...(step.more ?? [])],
    maxTokens: step.maxTokens,
    json: true,
    ...(step.role ? { role: step.role } : {}),
    ...(step.images && step.images.length > 0 ? { images: step.images } : {}),
  };
}

/** Runs a step through the JSON task runner with its prompt version stamp. */
export function runStep<T>(
  step: StepRequest<T>,
  options: StepOptions = {},
): Promise<JsonTaskResult<T>> {
  return runJsonTask(stepModelRequest(step), step.checker, promptVersionStamp(step.task), options);
}
