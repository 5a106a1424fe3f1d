// The cost line beside an AI action of the storyboard: the request it would send, priced with the
// model the answering source uses for the task's role. Without the model settings (outside the
// app, or when they cannot be read) the line is simply not shown.
import { useEffect, useState } from "react";
import { aiGetModels, isInShell } from "../../bridge";
import type { ModelSettings } from "../../bridge/commands.gen";
// Straight from their modules: through the AI layer's index the price table would join the
// page's start-up chunk.
import { costEstimateText, estimateRequestCost } from "../../lib/ai/cost";
import { taskRequest, type AiTask } from "../../lib/ai/prompt";
import { roleForPrompt } from "../../lib/ai/tasks";

/** One request of a task, as the action would send it, and the answer it expects (tokens). */
export interface PricedRequest<Input, Output> {
  task: AiTask<Input, Output>;
  input: Input;
  context: string;
  maxTokens: number;
  expectedOutput: number;
}

/** The cost line of one request; null when the source has no model for the task's role. */
export function requestCostLine<Input, Output>(
  models: Pick<ModelSettings, "active" | "sources">,
  priced: PricedRequest<Input, Output>,
): string | null {
  const role = roleForPrompt(`${priced.task.id}@${priced.task.version}`);
  const model = (models.sources[models.active] as unknown as Record<string, unknown> | undefined)?.[
    role
  ];
  if (typeof model !== "string" || model === "") return null;
  const request = taskRequest(priced.task, priced.input, {
    context: priced.context,
    maxTokens: priced.maxTokens,
  });
  return costEstimateText(estimateRequestCost({ ...request, role }, model, priced.expectedOutput));
}

/** The cost line of the request `price` builds; `key` changes when the request would change. */
export function useCostLine(
  key: string | null,
  price: (models: ModelSettings) => string | null,
): string | null {
  const [line, setLine] = useState<string | null>(null);
  useEffect(() => {
    setLine(null);
    if (key === null || !isInShell()) return;
    let live = true;
    aiGetModels().then(
      (models) => live && models?.sources && setLine(price(models)),
      () => undefined,
    );
    return () => {
      live = false;
    };
    // The key names everything the request depends on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return line;
}
