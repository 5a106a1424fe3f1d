// The speakers a render cuts out of their picture (b-roll set behind the person talking), made
// before the render itself: each cut-out is its own step of the job with its own share of the
// bar, a cancel stops it where it is, and the render then finds every cut-out made. The options
// are the ones the render asks for, so the two name the same stored cut-out.
import { jobCancelledError, normalizeError, pageError } from "../bridge/errors";
import type { Edl, MatteOptions } from "../bridge/commands.gen";
import type { MatteSegment } from "../bridge/broll";
import type { ProgressEvent } from "../bridge/jobs";
import { thRender } from "../i18n/thRender";

/** The share of the render's bar the cut-outs take, in percent. */
export const MATTE_BAND = { from: 8, to: 40 } as const;

export interface MatteRequest {
  sourcePath: string;
  start: number;
  end: number;
}

/** The cut-outs a list needs, in the order of its b-roll, each once. */
export function matteRequests(edl: Pick<Edl, "sources" | "overlays">): MatteRequest[] {
  const seen = new Set<string>();
  const out: MatteRequest[] = [];
  for (const overlay of edl.overlays ?? []) {
    const ref = overlay.kind === "broll" ? overlay.matteOf : undefined;
    const sourcePath = ref ? edl.sources[ref.source] : undefined;
    if (!ref || sourcePath === undefined) continue;
    const key = JSON.stringify([sourcePath, ref.start, ref.end]);
    if (seen.has(key)) continue;
    seen.add(key);
    out.push({ sourcePath, start: ref.start, end: ref.end });
  }
  return out;
}

/**
 * The render's own choice for its cut-outs: larger than the usual 1920 only for a larger frame
 * (at most 2560), the output's rate only above 30 (at most 60), else the source's.
 */
export function matteOptions(
  output: Pick<Edl["output"], "width" | "height" | "fps">,
): MatteOptions {
  const options: MatteOptions = {};
  const longSide = Math.max(output.width, output.height);
  if (longSide > 1920) options.maxSide = Math.min(longSide, 2560);
  if (output.fps > 30.01) options.fps = Math.min(output.fps, 60);
  return options;
}

/** Where the bar stands at `pct` percent of cut-out `index` (from 0) of `count`. */
export function matteBandPct(index: number, count: number, pct: number): number {
  const { from, to } = MATTE_BAND;
  const done = Math.min(100, Math.max(0, Number.isFinite(pct) ? pct : 0)) / 100;
  return from + ((to - from) * (index + done)) / Math.max(1, count);
}

export interface MatteContext {
  /** Makes one cut-out under the render's job. */
  segment(request: MatteRequest, options: MatteOptions): Promise<MatteSegment>;
  isCancelled(): boolean;
  /** The bar and the job's line. */
  report(pct: number, message: string): void;
  /** Hands the job's progress events to `handler` while a cut-out runs; null gives them back. */
  follow(handler: ((event: ProgressEvent) => void) | null): void;
}

/**
 * Makes the cut-outs one after the other. A cancel stops with `cancelled`; a failed cut-out
 * fails the whole with its own code and hint, its message naming which one it was.
 */
export async function prepareMattes(
  requests: readonly MatteRequest[],
  options: MatteOptions,
  ctx: MatteContext,
): Promise<MatteSegment[]> {
  const T = thRender.job;
  const count = requests.length;
  const made: MatteSegment[] = [];
  try {
    for (const [index, request] of requests.entries()) {
      if (ctx.isCancelled()) throw jobCancelledError();
      const line = T.matting(index + 1, count);
      ctx.report(matteBandPct(index, count, 0), line);
      ctx.follow((event) => {
        // The model is fetched once, before the first cut-out: its own line while it comes.
        const downloading = event.phase === "download" && event.pct > 0;
        ctx.report(matteBandPct(index, count, event.pct), downloading ? T.matteModel : line);
      });
      try {
        made.push(await ctx.segment(request, options));
      } catch (thrown) {
        const error = normalizeError(thrown);
        if (error.code === "cancelled" || ctx.isCancelled()) throw jobCancelledError();
        throw pageError(error.code, T.matteFailed(index + 1, count, error.message), error);
      } finally {
        ctx.follow(null);
      }
    }
  } finally {
    ctx.follow(null);
  }
  if (ctx.isCancelled()) throw jobCancelledError();
  ctx.report(MATTE_BAND.to, T.matting(count, count));
  return made;
}

const seconds = (sec: number) =>
  sec < 10 ? (Math.round(sec * 10) / 10).toLocaleString("th-TH") : String(Math.round(sec));

/**
 * The render summary's line of its cut-outs: how many, then either that all were made before,
 * or the seconds they took and the processor: the CPU, or the graphics card with its speed.
 */
export function matteSummary(made: readonly MatteSegment[]): string {
  if (made.length === 0) return "";
  const T = thRender.job;
  const fresh = made.filter((m) => !m.cached);
  if (fresh.length === 0) return [T.mattes(made.length), T.matteCached].join(" · ");
  const elapsed = fresh.reduce((sum, m) => sum + m.elapsedSec, 0);
  const gpu = fresh.filter((m) => m.provider.toLowerCase() !== "cpu");
  let processor: string = T.matteCpu;
  if (gpu.length > 0) {
    const frames = gpu.reduce((sum, m) => sum + m.frames, 0);
    const gpuSec = gpu.reduce((sum, m) => sum + m.elapsedSec, 0);
    const fps = gpuSec > 0 ? frames / gpuSec : gpu[0]!.speedFps;
    processor = T.matteGpu(Math.round(fps));
  }
  return [T.mattes(made.length), T.matteSeconds(seconds(elapsed)), processor].join(" · ");
}
