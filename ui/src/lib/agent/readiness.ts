// Whether the chat can run: it needs the user's own AI (an API key, or Claude Code / Codex on the
// machine), and it names a stronger model when the chosen one is a small one.
import { aiGetModels, aiStatus, type AiStatus, type ModelSettings } from "../../bridge/ai";
import { thAgent } from "../../i18n/thAgent";
// The index: the model tables may live in a module of their own, loaded only by who needs them.
import { type AiSource, isBrainProvider, modelLabel } from "../ai";

const R = thAgent.readiness;

export type AgentSource = Exclude<AiSource, "rorov">;

export type Readiness =
  | { ok: false; reason: "rorov" | "no-key"; message: string }
  | {
      ok: true;
      source: AgentSource;
      kind: "native" | "text";
      model: string;
      modelLabel: string;
      recommend?: { model: string; label: string; message: string };
    };

export const STRONGER: Record<AgentSource, string> = {
  anthropic: "claude-sonnet-5-5",
  openai: "gpt-6.1-sol",
  gemini: "gemini-3.1-pro-preview",
  "local-claude": "sonnet",
  "local-codex": "gpt-6-sol",
};

const SMALL = /(^|[-_.])(haiku|luna|mini|nano|lite)($|[-_.])/iu;

export function isSmallModel(id: string): boolean {
  return SMALL.test(id);
}

export function readinessOf(status: AiStatus, models: ModelSettings): Readiness {
  if (status.mode === "rorov") return { ok: false, reason: "rorov", message: R.rorov };
  let source: AgentSource;
  if (status.mode === "local") {
    source = status.localBrain === "codex" ? "local-codex" : "local-claude";
  } else {
    const brain = isBrainProvider(status.brain) ? status.brain : "anthropic";
    if (!status.providers.some((p) => p.id === brain && p.hasKey)) {
      return { ok: false, reason: "no-key", message: R.noKey };
    }
    source = brain;
  }
  const model = models.sources[source]?.main ?? "";
  const label = modelLabel(source, model);
  const ready: Readiness = {
    ok: true,
    source,
    kind: status.mode === "local" ? "text" : "native",
    model,
    modelLabel: label,
  };
  if (isSmallModel(model)) {
    const stronger = STRONGER[source];
    const strongerLabel = modelLabel(source, stronger);
    ready.recommend = {
      model: stronger,
      label: strongerLabel,
      message: R.recommend(label, strongerLabel),
    };
  }
  return ready;
}

export async function agentReadiness(): Promise<Readiness> {
  try {
    const [status, models] = await Promise.all([aiStatus(), aiGetModels()]);
    return readinessOf(status, models);
  } catch {
    return { ok: false, reason: "no-key", message: R.unreadable };
  }
}
