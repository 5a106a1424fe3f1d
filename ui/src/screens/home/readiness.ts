// Whether the AI work of the page can run: the script-writing AI, the AI voice-over, the
// transcriber and the Rorov account, worked out of the AI settings, the local agents' status and
// the speech-to-text status. The home screen, the settings, the onboarding guide and the
// one-click start all read it through `useAiReadiness`.
import { useCallback, useEffect, useRef, useState } from "react";
import { aiLocalStatus, aiStatus } from "../../bridge";
import type { AiStatus, LocalStatus, SttStatus } from "../../bridge/commands.gen";
import { sttStatus } from "../../bridge/media";
import { AI_MODE_EVENT } from "../../app/aiSourceCheck";
import { AI_SETUP_EVENT } from "../shared/aiFacts";
import { keyUsable } from "../../lib/ai/keyChecks";

/** Each value is undefined while it is unknown (not read yet, or the read failed). */
export interface Readiness {
  /** The script-writing AI can run. */
  ai: boolean | undefined;
  /** The AI voice-over can run. */
  voice: boolean | undefined;
  /** Transcription can run. */
  stt: boolean | undefined;
  /** Signed in to Rorov. */
  account: boolean | undefined;
}

// A saved key counts unless this session's check of it was refused or could not be made.
const hasKey = (status: AiStatus, id: string) =>
  keyUsable(
    id,
    status.providers.some((provider) => provider.id === id && provider.hasKey),
  );

/**
 * The readiness rules: an own key counts when the chosen provider has one that no check of this
 * session refused or could not make; a local agent when it is installed and signed in; Rorov
 * when signed in. The voice runs with a Gemini key, through
 * Rorov whenever the AI does, else with an ElevenLabs key. Transcription runs when the status
 * names an engine that will run.
 */
export function readinessOf(
  status: AiStatus | undefined,
  local: LocalStatus | undefined,
  stt: SttStatus | undefined,
): Readiness {
  const sttReady = stt ? stt.effective !== null && stt.effective !== "" : undefined;
  if (!status) return { ai: undefined, voice: undefined, stt: sttReady, account: undefined };
  let ai: boolean | undefined;
  if (status.mode === "custom") ai = hasKey(status, status.brain);
  else if (status.mode === "local") {
    const tool = local?.[status.localBrain ?? "claude"];
    ai = tool ? tool.installed && tool.loggedIn : undefined;
  } else ai = status.rorov.signedIn;
  const voice = hasKey(status, "gemini")
    ? true
    : status.mode === "rorov"
      ? ai
      : hasKey(status, "elevenlabs");
  return { ai, voice, stt: sttReady, account: status.rorov.signedIn };
}

export interface AiReadiness {
  /** The AI settings; undefined while unknown. */
  settings?: AiStatus;
  /** The local agents, read in `local` mode only. */
  local?: LocalStatus;
  /** The speech-to-text status; undefined while unknown. */
  stt?: SttStatus;
  readiness: Readiness;
  /** Reads everything again. */
  refresh: () => void;
}

interface Facts {
  settings?: AiStatus;
  local?: LocalStatus;
  stt?: SttStatus;
}

async function readFacts(): Promise<Facts> {
  const [settings, stt] = await Promise.all([
    aiStatus().catch(() => undefined),
    sttStatus().catch(() => undefined),
  ]);
  const local =
    settings?.mode === "local" ? await aiLocalStatus().catch(() => undefined) : undefined;
  return { settings, local, stt };
}

const RELOAD_EVENTS = [AI_MODE_EVENT, AI_SETUP_EVENT, "focus"] as const;

/**
 * The readiness, read on mount and again after a change of the AI source (`zv:ai-mode`), of the
 * AI setup (`zv:ai-setup`) and whenever the window gains the focus (the settings may have
 * changed in another window or program).
 */
export function useAiReadiness(): AiReadiness {
  const [facts, setFacts] = useState<Facts>({});
  const latest = useRef(0);

  const refresh = useCallback(() => {
    const ask = ++latest.current;
    void readFacts().then((next) => {
      // Only the newest read speaks: an older one may answer after it.
      if (ask === latest.current) setFacts(next);
    });
  }, []);

  useEffect(() => {
    refresh();
    for (const name of RELOAD_EVENTS) window.addEventListener(name, refresh);
    return () => {
      latest.current += 1;
      for (const name of RELOAD_EVENTS) window.removeEventListener(name, refresh);
    };
  }, [refresh]);

  return {
    ...facts,
    readiness: readinessOf(facts.settings, facts.local, facts.stt),
    refresh,
  };
}

/** Tells every reader that the AI setup changed (a key, the transcriber) and the source too. */
export function announceAiSetup(): void {
  window.dispatchEvent(new Event(AI_SETUP_EVENT));
  window.dispatchEvent(new Event(AI_MODE_EVENT));
}
