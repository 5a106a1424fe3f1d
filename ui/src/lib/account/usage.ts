// The usage reporters: the app ping (always, 5 s after start and then every hour) and, while
// signed in to Rorov, the usage counters (20 s after start and then every hour). Both only send
// numbers; a failed send is dropped.
import type { RorovReport, UsageCounts } from "../../bridge";
import type { Project } from "../project/types";
import { SAMPLE_PROJECT_ID } from "../project/sampleIds";

export const PING_FIRST_MS = 5_000;
export const REPORT_FIRST_MS = 20_000;
export const REPORT_EVERY_MS = 60 * 60 * 1000;

/** Render files of a clip: the current renders and those kept in its versions. */
function clipRenderCount(clip: Project["clips"][number]): number {
  const live = Object.values(clip.renders ?? {}).filter(Boolean).length;
  const kept = (clip.versions ?? []).reduce((sum, version) => {
    const renders = (version as { renders?: unknown }).renders;
    return (
      sum +
      (renders && typeof renders === "object" ? Object.values(renders).filter(Boolean).length : 0)
    );
  }, 0);
  return live + kept;
}

/** The counters sent to the account service. */
export function usageCounts(
  channels: readonly unknown[],
  projects: readonly Project[],
  lastEditAtMs: number,
): UsageCounts {
  let clips = 0;
  let rendersTotal = 0;
  let sampleRenders = 0;
  for (const project of projects) {
    clips += project.clips.length;
    const renders = project.clips.reduce((sum, clip) => sum + clipRenderCount(clip), 0);
    if (project.id === SAMPLE_PROJECT_ID) sampleRenders += renders;
    else rendersTotal += renders;
  }
  return {
    channels: channels.length,
    projects: projects.length,
    clips,
    rendersTotal,
    sampleRenders,
    lastEditAt: lastEditAtMs > 0 ? new Date(lastEditAtMs).toISOString() : null,
  };
}

export interface UsageReporterDeps {
  /** Whether anything may be sent now (inside the app, the user's switches); asked every time. */
  enabled(): boolean;
  signedIn(): boolean;
  counts(): UsageCounts;
  report(counts: UsageCounts): Promise<RorovReport>;
  ping(open: boolean): Promise<RorovReport>;
}

/** Starts both schedules; answers the function that stops them. */
export function startUsageReporters(deps: UsageReporterDeps): () => void {
  const timers: (ReturnType<typeof setTimeout> | undefined)[] = [];
  let stopped = false;
  const repeat = (slot: number, firstMs: number, run: (first: boolean) => void) => {
    const tick = (first: boolean) => {
      if (stopped) return;
      run(first);
      timers[slot] = setTimeout(() => tick(false), REPORT_EVERY_MS);
    };
    timers[slot] = setTimeout(() => tick(true), firstMs);
  };
  repeat(0, PING_FIRST_MS, (first) => {
    if (deps.enabled()) void deps.ping(first).catch(() => undefined);
  });
  repeat(1, REPORT_FIRST_MS, () => {
    if (deps.enabled() && deps.signedIn()) void deps.report(deps.counts()).catch(() => undefined);
  });
  return () => {
    stopped = true;
    for (const timer of timers) if (timer !== undefined) clearTimeout(timer);
  };
}
