// Job and stream identifiers made by the page, and progress subscriptions.
import type { RunningJob } from "./commands.gen";
import { subscribe, type Unlisten } from "./events";
import { invoke } from "./invoke";

export type JobPrefix =
  | "job"
  | "import"
  | "stt"
  | "render"
  | "proxy"
  | "stab"
  | "vscan"
  | "energy"
  | "astats"
  | "sttdl"
  | "broll"
  // Previews fetched while the page waits, stopped when abandoned.
  | "brollpv"
  | "musicpv"
  | "matte"
  | "mattepv"
  | "sample"
  | "screenrec"
  | "cutout"
  // Reference clips: the analysis, the download of a link and the word count.
  | "ref"
  | "refdl"
  | "refstt"
  // The flow's jobs are named by their kind.
  | "transcribe"
  | "footage-look"
  | "script"
  | "script-revise"
  | "stories"
  | "highlights"
  | "storyboard"
  | "revise"
  | "save"
  | "dub"
  | "voice"
  | "visuals"
  | "oneclick"
  | "trim"
  | "smooth"
  | "clip-revise"
  | "animation";

/**
 * A prefix, a hyphen and 16 hexadecimal digits of a random UUID (12 base-36 random characters
 * where the page has no UUID source). Always within the back end's rule: 1 to 64 letters,
 * digits, hyphens or underscores.
 */
export function newJobId(prefix: JobPrefix = "job"): string {
  const uuid = globalThis.crypto?.randomUUID?.bind(globalThis.crypto);
  if (uuid) return `${prefix}-${uuid().replaceAll("-", "").slice(0, 16)}`;
  let fallback = "";
  while (fallback.length < 12) fallback += Math.floor(Math.random() * 36).toString(36);
  return `${prefix}-${fallback}`;
}

let streamCounter = 0;

/** "s" + the time in base 36 + "-" + a per-page counter; the agent's turns use "agent-". */
export function newStreamId(kind: "stream" | "agent" = "stream"): string {
  streamCounter += 1;
  const body = `${Date.now().toString(36)}-${streamCounter}`;
  return kind === "agent" ? `agent-${body}` : `s${body}`;
}

/** Payload of `media://progress`. */
export interface ProgressEvent {
  jobId: string;
  phase: string;
  /** 0 to 100, one decimal. */
  pct: number;
  message?: string;
}

export const PROGRESS_EVENT = "media://progress";

/** Progress of every job; the returned function ends the subscription. */
export function onMediaProgress(handler: (progress: ProgressEvent) => void): Unlisten {
  return subscribe<ProgressEvent>(PROGRESS_EVENT, ({ payload }) => handler(payload));
}

/** Progress of one job. */
export function onJobProgress(jobId: string, handler: (progress: ProgressEvent) => void): Unlisten {
  return onMediaProgress((progress) => {
    if (progress.jobId === jobId) handler(progress);
  });
}

/** The jobs the back end runs in a project, with the last progress each reported. */
export function mediaJobsRunning(projectDir: string): Promise<RunningJob[]> {
  return invoke("media_jobs_running", { projectDir });
}
