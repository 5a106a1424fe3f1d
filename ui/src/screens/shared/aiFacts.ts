// What the screens need to know of the AI settings around an AI action: who answers (the AI
// status), with which models, and whether the development build's simulated AI answers every
// call. Everything mounted at once shares one read; a change of the AI source or of the AI setup,
// or the window gaining the focus (the settings may have changed elsewhere), reads again. With
// nothing mounted the read is forgotten.
import { useEffect, useState } from "react";
import { aiGetModels, aiStatus, filesDevFlags } from "../../bridge";
import type { AiStatus, ModelSettings, SourceModels } from "../../bridge/commands.gen";
import { AI_MODE_EVENT } from "../../app/aiSourceCheck";

/** Window event after a change of the transcriber, the voice or their keys. */
export const AI_SETUP_EVENT = "zv:ai-setup";

export interface AiFacts {
  /** Undefined when the status could not be read. */
  status?: AiStatus;
  /** Undefined when the model settings could not be read. */
  models?: ModelSettings;
  /** The development build's simulated AI answers every call. */
  stub: boolean;
}

async function readFacts(): Promise<AiFacts> {
  const [status, models, flags] = await Promise.all([
    aiStatus().catch(() => undefined),
    aiGetModels().then(
      (answer) => (answer?.sources ? answer : undefined),
      () => undefined,
    ),
    filesDevFlags(),
  ]);
  return { ...(status ? { status } : {}), ...(models ? { models } : {}), stub: flags.stubLlm };
}

let reading: Promise<AiFacts> | null = null;
let current: AiFacts | undefined;
const listeners = new Set<() => void>();

function load(): Promise<AiFacts> {
  if (!reading) {
    const ask = readFacts();
    reading = ask;
    void ask.then((facts) => {
      if (reading !== ask) return;
      current = facts;
      for (const listener of [...listeners]) listener();
    });
  }
  return reading;
}

function readAgain(): void {
  reading = null;
  void load();
}

const EVENTS = [AI_MODE_EVENT, AI_SETUP_EVENT, "focus"] as const;

/** The AI facts; undefined until the first read has answered. */
export function useAiFacts(): AiFacts | undefined {
  const [facts, setFacts] = useState<AiFacts | undefined>(current);
  useEffect(() => {
    const listener = () => setFacts(current);
    if (listeners.size === 0) for (const name of EVENTS) window.addEventListener(name, readAgain);
    listeners.add(listener);
    void load().then(() => listener());
    return () => {
      listeners.delete(listener);
      if (listeners.size > 0) return;
      for (const name of EVENTS) window.removeEventListener(name, readAgain);
      reading = null;
      current = undefined;
    };
  }, []);
  return facts;
}

/** The models of the source that answers, by role. */
export function answeringModels(facts: AiFacts | undefined): SourceModels | undefined {
  const models = facts?.models;
  return models ? models.sources[models.active] : undefined;
}
