// Cover frame candidates: small pictures across the opening window, from the footage the board
// cuts from, or from the render when the footage cannot be read, ranked as covers.
import type { FrameAsk, FrameReply } from "../../bridge/covers";
import {
  candidateTimes,
  footageAt,
  renderAt,
  voiceoverAt,
  type FrameSource,
} from "../../lib/cover/clipCover";
import { scoreFrames, type Box, type FrameMetrics } from "../../lib/cover/frames";
import type { Clip, FootageItem, Ratio } from "../../lib/project/types";

export interface Candidate {
  t: number;
  data: string;
  score: number;
  notes: string[];
}

export interface CandidateInput {
  clip: Clip;
  footage: readonly FootageItem[];
  ratio: Ratio;
  window: number;
  /** Where a voice-over clip's pictures are kept. */
  projectDir?: string | null;
  /** Where the headline sits, so faces under it rank lower. */
  textBox?: Box | undefined;
  frames: (items: readonly FrameAsk[], width: number) => Promise<FrameReply[]>;
  measure: (data: string) => Promise<FrameMetrics | undefined>;
}

async function grab(
  input: CandidateInput,
  asks: { t: number; source: FrameSource | undefined }[],
): Promise<{ t: number; data: string }[]> {
  const usable = asks.filter((a): a is { t: number; source: FrameSource } => !!a.source);
  if (!usable.length) return [];
  const replies = await input.frames(
    usable.map((a) => ({ path: a.source.path, t: a.source.t })),
    200,
  );
  return usable.flatMap((a, i) => {
    const data = replies[i]?.data;
    return data ? [{ t: a.t, data }] : [];
  });
}

/** A voice-over clip's scene picture, or the footage the board cuts from, at a clip time. */
export function pictureAt(
  input: Pick<CandidateInput, "clip" | "footage" | "projectDir">,
  t: number,
): FrameSource | undefined {
  return input.clip.voiceover
    ? voiceoverAt(input.clip, t, input.projectDir)
    : footageAt(input.clip, input.footage, t);
}

/** The ranked candidates (best first) and whether they had to come from the render. */
export async function grabCandidates(
  input: CandidateInput,
): Promise<{ list: Candidate[]; fromRender: boolean }> {
  const times = candidateTimes(input.window);
  let pictures = await grab(
    input,
    times.map((t) => ({ t, source: pictureAt(input, t) })),
  );
  let fromRender = false;
  if (!pictures.length) {
    pictures = await grab(
      input,
      times.map((t) => ({ t, source: renderAt(input.clip, input.ratio, t) })),
    );
    fromRender = pictures.length > 0;
  }
  const measured: { t: number; data: string; metrics: FrameMetrics }[] = [];
  for (const p of pictures) {
    const metrics = await input.measure(p.data).catch(() => undefined);
    if (metrics) measured.push({ ...p, metrics });
  }
  return {
    list: scoreFrames(measured, input.textBox).map((r) => ({
      t: r.frame.t,
      data: r.frame.data,
      score: r.score,
      notes: r.notes,
    })),
    fromRender,
  };
}
