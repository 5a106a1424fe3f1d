// What the screens show of jobs: the remaining time, the project's status line, the render's
// checklist, the progress of a streamed AI answer and throttled updates.
import { thFlow } from "../i18n/thFlow";
import type { StatusTone } from "../lib/project/types";
import type { Job, JobKind, JobsState } from "./tracker";

/** Typical seconds of a kind, for the estimate before progress tells more. */
export const TYPICAL_SECONDS: Partial<Record<JobKind, number>> = {
  stories: 90,
  highlights: 90,
  storyboard: 75,
  script: 60,
  "script-revise": 45,
  revise: 45,
  "clip-revise": 45,
  "footage-look": 60,
  visuals: 60,
  voice: 40,
  oneclick: 150,
};

/** Seconds left of a running job, or null when nothing sensible can be said. */
export function remainingSeconds(
  job: Pick<Job, "kind" | "pct" | "startedAt" | "etaAt" | "waitSince">,
  now: number,
): number | null {
  if (typeof job.etaAt === "number") return Math.max(0, (job.etaAt - now) / 1000);
  const elapsed = Math.max(0, (now - job.startedAt) / 1000);
  if (job.waitSince === undefined && job.pct >= 8 && job.pct < 100 && elapsed >= 3) {
    return (elapsed * (100 - job.pct)) / job.pct;
  }
  const typical = TYPICAL_SECONDS[job.kind];
  return typical === undefined ? null : Math.max(0, typical - elapsed);
}

/** "อีกสักครู่", "ไม่ถึงนาที" or "ราว N นาที". */
export function remainingText(seconds: number | null): string | null {
  if (seconds === null) return null;
  if (seconds <= 5) return thFlow.eta.soon;
  if (seconds < 60) return thFlow.eta.underMinute;
  return thFlow.eta.minutes(Math.round(seconds / 60));
}

const CYAN_KINDS: ReadonlySet<JobKind> = new Set(["render", "transcribe", "import"]);

/** The project's line while jobs run: a render first, else the newest job. */
export function projectJobLine(
  jobs: JobsState["jobs"],
  projectId: string,
): { text: string; tone: StatusTone } | null {
  const running = Object.values(jobs)
    .filter((job) => job.projectId === projectId && job.status === "running")
    .sort((a, b) => b.startedAt - a.startedAt);
  const job = running.find((entry) => entry.kind === "render") ?? running[0];
  if (!job) return null;
  const pct = Math.round(job.pct);
  const text = job.pct > 0 && job.pct < 100 ? `${job.label} ${pct}%` : job.label;
  return { text, tone: CYAN_KINDS.has(job.kind) ? "cyan" : "purple" };
}

export const RENDER_PHASES = [
  "captions",
  "matte",
  "extract",
  "concat",
  "measure",
  "compose",
] as const;
export type RenderPhase = (typeof RENDER_PHASES)[number];
export type ChecklistState = "todo" | "active" | "done";

/** The render's checklist: every phase todo, done, or the current one active. */
export function renderChecklist(
  job: Pick<Job, "status" | "phase"> | null | undefined,
): { phase: RenderPhase; label: string; state: ChecklistState }[] {
  const current = job?.phase === "probe" ? "extract" : job?.phase;
  const at = job ? Math.max(0, RENDER_PHASES.indexOf(current as RenderPhase)) : -1;
  return RENDER_PHASES.map((phase, index) => {
    let state: ChecklistState = "todo";
    if (job?.status === "done") state = "done";
    else if (job) {
      if (index < at) state = "done";
      else if (index === at && job.status === "running") state = "active";
    }
    return { phase, label: thFlow.renderPhases[phase], state };
  });
}

/** Progress of a streamed answer between two percentages, from the characters received. */
export function streamedProgress(from: number, to: number, characters: number): number {
  return from + (to - from) * (1 - Math.exp(-characters / 6000));
}

export function streamedMessage(characters: number): string {
  return thFlow.streaming.chars(characters.toLocaleString("th-TH"));
}

export interface Throttled<T> {
  (value: T): void;
  flush(): void;
  cancel(): void;
}

/** Delivers the latest value at most once per period; flush delivers a pending value now. */
export function throttle<T>(deliver: (value: T) => void, periodMs: number): Throttled<T> {
  let last = -Infinity;
  let pending: { value: T } | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const fire = () => {
    timer = undefined;
    if (!pending) return;
    const { value } = pending;
    pending = null;
    last = Date.now();
    deliver(value);
  };
  const throttled = ((value: T) => {
    pending = { value };
    const wait = last + periodMs - Date.now();
    if (wait <= 0) fire();
    else timer ??= setTimeout(fire, wait);
  }) as Throttled<T>;
  throttled.flush = () => {
    if (timer !== undefined) clearTimeout(timer);
    fire();
  };
  throttled.cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    pending = null;
  };
  return throttled;
}
