// The cost lines around the page's AI actions. Before an action: the local estimate of the
// request it would send, priced with the model the answering source gives the task's role. After
// the work: the charge note, the same estimate made from the tokens the calls really used. Both
// are shown only to creators who pay their provider directly (their own key); the Rorov service
// and the local agents' plans count usage themselves. The development build's simulated AI shows
// its tag instead.
import { useMemo } from "react";
import type { SourceModels } from "../../bridge/commands.gen";
import type { ModelRequest } from "../../bridge/llm";
// Straight from their modules: through the AI layer's index the price table would join the
// page's start-up chunk.
import {
  combineEstimates,
  costEstimateText,
  estimateCostFromTokens,
  estimateInputTokens,
  estimateOutputTokens,
  estimateRequestCost,
  type CostEstimate,
} from "../../lib/ai/cost";
import { taskRequest, type AiTask } from "../../lib/ai/prompt";
import { roleForPrompt } from "../../lib/ai/tasks";
import { answeringModels, useAiFacts, type AiFacts } from "./aiFacts";

/** Prices an action with the models of the answering source (and its id); null when it cannot. */
export type Pricer = (models: SourceModels, active: string) => CostEstimate | null;

/** The creator pays the provider directly: the estimate means something to them. */
export function paysDirectly(facts: AiFacts | undefined): boolean {
  return !!facts && !facts.stub && facts.status?.mode === "custom";
}

/** The estimate of one request of a task: its own role, else the task's. */
export function requestEstimate(
  models: SourceModels,
  request: ModelRequest,
  taskId: string,
  expectedOutput: number,
  extraInputTokens = 0,
): CostEstimate | null {
  const role = request.role ?? roleForPrompt(taskId);
  const model: unknown = models[role];
  if (typeof model !== "string" || model === "") return null;
  if (extraInputTokens <= 0)
    return estimateRequestCost({ ...request, role }, model, expectedOutput);
  return estimateCostFromTokens(
    model,
    estimateInputTokens(request) + extraInputTokens,
    estimateOutputTokens(expectedOutput, request.maxTokens, role),
  );
}

/** One call of larger work, as it will be sent. */
export interface PlannedCall {
  request: ModelRequest;
  taskId: string;
  expectedOutput: number;
  /** Input the request cannot show yet (what earlier calls will find). */
  extraInputTokens?: number;
}

/** The sum of the calls; null when the source has no model for one of them, or there are none. */
export function callsEstimate(
  models: SourceModels,
  calls: readonly PlannedCall[],
): CostEstimate | null {
  const parts: CostEstimate[] = [];
  for (const call of calls) {
    const part = requestEstimate(
      models,
      call.request,
      call.taskId,
      call.expectedOutput,
      call.extraInputTokens,
    );
    if (!part) return null;
    parts.push(part);
  }
  return parts.length > 0 ? combineEstimates(parts) : null;
}

/** One request of a task, as the action would send it, and the answer it expects (tokens). */
export interface PricedTask<Input, Output> {
  task: AiTask<Input, Output>;
  input: Input;
  context: string;
  maxTokens: number;
  expectedOutput: number;
}

export function taskEstimate<Input, Output>(
  models: SourceModels,
  priced: PricedTask<Input, Output>,
): CostEstimate | null {
  const request = taskRequest(priced.task, priced.input, {
    context: priced.context,
    maxTokens: priced.maxTokens,
  });
  return requestEstimate(models, request, priced.task.id, priced.expectedOutput);
}

/** "ใช้โควต้าประมาณ ฿0.12 (≈ 1,234 โทเคน)" for a creator who pays directly, else null. */
export function estimateLine(
  facts: AiFacts | undefined,
  estimate: CostEstimate | null | undefined,
): string | null {
  return estimate && paysDirectly(facts) ? costEstimateText(estimate) : null;
}

/** What finished AI work reports of its calls. */
export interface UsedTokens {
  model: string;
  inputTokens: number;
  outputTokens: number;
}

/** The charge note of finished work; null when the creator does not pay directly or it used nothing. */
export function chargeNote(
  facts: AiFacts | undefined,
  used: UsedTokens | null | undefined,
): string | null {
  if (!paysDirectly(facts) || !used) return null;
  const input = Number(used.inputTokens) || 0;
  const output = Number(used.outputTokens) || 0;
  if (input + output <= 0) return null;
  return costEstimateText(estimateCostFromTokens(String(used.model ?? ""), input, output));
}

/** A text followed by a cost note (" · "), when there is one. */
export const withNote = (text: string, note: string | null | undefined): string =>
  note ? `${text} · ${note}` : text;

export interface AiCost {
  /** The estimate line, or null when none is shown. */
  text: string | null;
  stub: boolean;
  /** The answering source, once known. */
  active?: string;
}

/**
 * The cost line of an action. `key` names everything the request depends on (null: no line);
 * the estimate is made again only when it or the models change.
 */
export function useAiCost(key: string | null, price: Pricer): AiCost {
  const facts = useAiFacts();
  const models = answeringModels(facts);
  const paying = paysDirectly(facts);
  const active = facts?.models?.active;
  const modelsKey = models ? `${active}|${models.main}|${models.fast}|${models.reason}` : "";
  const estimate = useMemo(
    () => (key !== null && paying && models && active ? price(models, active) : null),
    // The key names everything the request depends on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [key, paying, modelsKey],
  );
  return {
    text: estimateLine(facts, estimate),
    stub: key !== null && (facts?.stub ?? false),
    ...(active ? { active } : {}),
  };
}
