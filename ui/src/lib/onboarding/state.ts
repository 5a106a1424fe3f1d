// The onboarding guide's stored state, the running tour and the asked-for coach mark. The state is
// one JSON preference; anything unreadable or foreign in it counts as absent, and the keeper
// replaces it on the next start. The tour and the coach mark live in memory only, so a reload ends
// them. Every change notifies the same subscribers. The page's start carries this module (the
// keeper and the step help menu need it), so the guide's moves live in ./flow.ts.
import { readPref, writePref } from "../analytics/prefs";
import { isJsonRecord, type JsonRecord } from "../json/record";

export const ONBOARDING_PREF = "onboarding.v1";

export const CHAPTERS = [1, 2, 3, 4, 5] as const;
export type Chapter = (typeof CHAPTERS)[number];
/** The pages of the channel chapter. */
export const CHANNEL_PAGES = 4;

export const FLOW_MODES = [
  "script",
  "footage",
  "footage-vo",
  "longform",
  "voiceover",
  "pasted-script",
] as const;
export type FlowMode = (typeof FLOW_MODES)[number];
export type FlowSpeaker = "self" | "ai";

export interface OnboardingFlow {
  at: Chapter;
  page: number;
  done: Chapter[];
  skipped: Chapter[];
  closed: boolean;
  channelId?: string;
  mode?: FlowMode;
  speaker?: FlowSpeaker;
}

export interface OnboardingState {
  v: 1;
  wizard: "pending" | "done";
  coach: boolean;
  seen: string[];
  flow?: OnboardingFlow;
}

export function freshFlow(): OnboardingFlow {
  return { at: 1, page: 0, done: [], skipped: [], closed: false };
}

export function freshPendingState(): OnboardingState {
  return { v: 1, wizard: "pending", coach: false, seen: [], flow: freshFlow() };
}

export function finishedState(): OnboardingState {
  return { v: 1, wizard: "done", coach: false, seen: [] };
}

// ---------------------------------------------------------------------------------------------
// Reading

const isChapter = (value: unknown): value is Chapter =>
  typeof value === "number" && (CHAPTERS as readonly number[]).includes(value);

function chapterList(value: unknown): Chapter[] {
  if (!Array.isArray(value)) return [];
  return [...new Set(value.filter(isChapter))].sort((a, b) => a - b);
}

function readFlow(value: JsonRecord): OnboardingFlow {
  const page = value.page;
  const flow: OnboardingFlow = {
    at: isChapter(value.at) ? value.at : 1,
    page: typeof page === "number" && Number.isInteger(page) && page >= 0 && page <= 3 ? page : 0,
    done: chapterList(value.done),
    skipped: chapterList(value.skipped),
    closed: value.closed === true,
  };
  if (typeof value.channelId === "string" && value.channelId !== "") {
    flow.channelId = value.channelId;
  }
  if ((FLOW_MODES as readonly unknown[]).includes(value.mode)) flow.mode = value.mode as FlowMode;
  if (value.speaker === "self" || value.speaker === "ai") flow.speaker = value.speaker;
  return flow;
}

/** The state a stored text holds, or null when it is absent, unreadable or of another version. */
export function parseOnboarding(text: string | null): OnboardingState | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isJsonRecord(value) || value.v !== 1) return null;
  const wizard = value.wizard === "pending" ? "pending" : "done";
  const state: OnboardingState = {
    v: 1,
    wizard,
    coach: value.coach === true,
    seen: Array.isArray(value.seen)
      ? value.seen.filter((s): s is string => typeof s === "string")
      : [],
  };
  if (isJsonRecord(value.flow)) state.flow = readFlow(value.flow);
  else if (wizard === "pending") state.flow = freshFlow();
  return state;
}

// ---------------------------------------------------------------------------------------------
// The store

let cachedText: string | null | undefined;
let cachedState: OnboardingState | null = null;
let tourMode: FlowMode | null = null;
let coachStep: string | null = null;
const listeners = new Set<() => void>();

export function readOnboarding(): OnboardingState | null {
  const text = readPref(ONBOARDING_PREF);
  if (text !== cachedText) {
    cachedText = text;
    cachedState = parseOnboarding(text);
  }
  return cachedState;
}

function notify(): void {
  snapshot = null;
  for (const listener of [...listeners]) listener();
}

export function subscribeOnboarding(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function setOnboarding(state: OnboardingState): void {
  const text = JSON.stringify(state);
  writePref(ONBOARDING_PREF, text);
  // Cached against what storage holds now: a refused write still shows for this page session.
  cachedText = readPref(ONBOARDING_PREF);
  cachedState = state;
  notify();
}

/** Asks for the coach mark of a wizard step (the step help menu shows a step's hint again). */
export function askCoachMark(step: string): void {
  coachStep = step;
  notify();
}

/** Sets the running tour (null: none) and tells every subscriber. */
export function setTourMode(mode: FlowMode | null): void {
  tourMode = mode;
  notify();
}

export function clearCoachMark(): void {
  if (coachStep === null) return;
  coachStep = null;
  notify();
}

// ---------------------------------------------------------------------------------------------
// What the page shows

export interface OnboardingSnapshot {
  state: OnboardingState | null;
  tour: FlowMode | null;
  coach: string | null;
}

let snapshot: OnboardingSnapshot | null = null;

/** One object per change (for `useSyncExternalStore`). */
export function onboardingSnapshot(): OnboardingSnapshot {
  const state = readOnboarding();
  if (!snapshot || snapshot.state !== state) snapshot = { state, tour: tourMode, coach: coachStep };
  return snapshot;
}

/** The dialog shows while the guide is pending and open, and no tour runs. */
export function dialogShown({ state, tour }: OnboardingSnapshot): boolean {
  return state?.wizard === "pending" && state.flow?.closed !== true && tour === null;
}

/** Forgets the cache and the in-memory values (tests). */
export function resetOnboardingMemory(): void {
  cachedText = undefined;
  cachedState = null;
  tourMode = null;
  coachStep = null;
  snapshot = null;
}
