// What the one-click start dialog tells of the AI: whether the story and storyboard AI and the
// AI voice can run (the blocking notes), which source answers and with which models.
import { useEffect, useState } from "react";
import { filesDevFlags } from "../../bridge";
import {
  aiGetModels,
  aiLocalStatus,
  aiStatus,
  type AiStatus,
  type LocalStatus,
  type ModelSettings,
  type SourceModels,
} from "../../lib/ai";
import { AI_MODE_EVENT } from "../../app/aiSourceCheck";

/** Window event after a change of the transcriber, the voice or their keys. */
const AI_SETUP_EVENT = "zv:ai-setup";

export interface MagicAi {
  /** Undefined while unknown (still reading, or the read failed). */
  status?: AiStatus;
  models?: ModelSettings;
  /** Read only in `local` mode. */
  local?: LocalStatus;
  /** The development build's simulated AI answers every call. */
  stub: boolean;
}

export interface Readiness {
  /** The story and storyboard AI can run; undefined while unknown. */
  ai: boolean | undefined;
  /** The AI voice can run; undefined while unknown. */
  voice: boolean | undefined;
}

const hasKey = (status: AiStatus, id: string) =>
  status.providers.some((provider) => provider.id === id && provider.hasKey);

export function readiness(ai: MagicAi): Readiness {
  const { status } = ai;
  if (!status) return { ai: ai.stub ? true : undefined, voice: undefined };
  let ready: boolean | undefined;
  if (ai.stub) ready = true;
  else if (status.mode === "custom") ready = hasKey(status, status.brain);
  else if (status.mode === "local") {
    const tool = ai.local?.[status.localBrain];
    ready = tool ? tool.installed && tool.loggedIn : undefined;
  } else ready = status.rorov.available && status.rorov.signedIn;
  const voice = hasKey(status, "gemini")
    ? true
    : status.mode === "rorov"
      ? ready
      : hasKey(status, "elevenlabs");
  return { ai: ready, voice };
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

/** The models of the source that answers, by role. */
export function activeModels(ai: MagicAi): SourceModels | undefined {
  const models = ai.models;
  return models ? models.sources[models.active] : undefined;
}

/** The tooltip of the source: the models it answers with, deepest thinker first. */
export function modelsText(ai: MagicAi): string | undefined {
  const models = activeModels(ai);
  if (!models) return undefined;
  return [...new Set([models.reason, models.main, models.fast])].join(" · ");
}

async function readAi(): Promise<MagicAi> {
  const [status, models, flags] = await Promise.all([
    aiStatus().catch(() => undefined),
    aiGetModels().catch(() => undefined),
    filesDevFlags(),
  ]);
  const local = status?.mode === "local" ? await aiLocalStatus().catch(() => undefined) : undefined;
  return {
    ...(status ? { status } : {}),
    ...(models ? { models } : {}),
    ...(local ? { local } : {}),
    stub: flags.stubLlm,
  };
}

/** The AI facts, read again when the AI settings change or the window gains focus. */
export function useMagicAi(): MagicAi | undefined {
  const [ai, setAi] = useState<MagicAi | undefined>(undefined);
  useEffect(() => {
    let live = true;
    let asked = 0;
    const load = () => {
      const ask = ++asked;
      void readAi().then((next) => {
        if (live && ask === asked) setAi(next);
      });
    };
    load();
    window.addEventListener(AI_MODE_EVENT, load);
    window.addEventListener(AI_SETUP_EVENT, load);
    window.addEventListener("focus", load);
    return () => {
      live = false;
      window.removeEventListener(AI_MODE_EVENT, load);
      window.removeEventListener(AI_SETUP_EVENT, load);
      window.removeEventListener("focus", load);
    };
  }, []);
  return ai;
}
