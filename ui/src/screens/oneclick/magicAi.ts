// What the one-click start dialog tells of the AI: whether the story and storyboard AI and the
// AI voice can run (the blocking notes), which source answers and with which models.
import type { LocalStatus } from "../../lib/ai";
import { readinessOf, useAiReadiness } from "../home/readiness";
import { answeringModels, useAiFacts, type AiFacts } from "../shared/aiFacts";

export interface MagicAi extends AiFacts {
  /** Read only in `local` mode. */
  local?: LocalStatus;
}

export interface Readiness {
  /** The story and storyboard AI can run; undefined while unknown. */
  ai: boolean | undefined;
  /** The AI voice can run; undefined while unknown. */
  voice: boolean | undefined;
}

/** The readiness rules of the page; the development build's simulated AI answers every call. */
export function readiness(ai: MagicAi): Readiness {
  const { ai: ready, voice } = readinessOf(ai.status, ai.local, undefined);
  return { ai: ai.stub ? true : ready, voice };
}

// The local agents by the name of their program.
const LOCAL_PROGRAMS = { claude: "Claude Code", codex: "Codex" } as const;

/** Who answers: "AI ในเครื่อง · Claude Code", "Rorov AI", "API Key · OpenAI", … */
export function sourceText(ai: MagicAi): string {
  if (ai.stub) return "AI จำลอง (dev)";
  const { status } = ai;
  if (!status) return "กำลังตรวจ…";
  if (status.mode === "local") return `AI ในเครื่อง · ${LOCAL_PROGRAMS[status.localBrain]}`;
  if (status.mode === "custom") {
    const brain = status.providers.find((provider) => provider.id === status.brain);
    return `API Key · ${brain?.label ?? status.brain}`;
  }
  return "Rorov AI";
}

/** The tooltip of the source: the models it answers with, deepest thinker first. */
export function modelsText(ai: MagicAi): string | undefined {
  const models = answeringModels(ai);
  if (!models) return undefined;
  return [...new Set([models.reason, models.main, models.fast])].join(" · ");
}

/** The AI facts, with the local agents' state in `local` mode. */
export function useMagicAi(): MagicAi | undefined {
  const facts = useAiFacts();
  const { local } = useAiReadiness();
  if (!facts || facts.status?.mode !== "local") return facts;
  return local ? { ...facts, local } : facts;
}
