// One run of the clip score: the clip's digest and measured facts, the automatic checks, three
// pictures of the render and its loudness when the app can give them, the AI's marks combined
// with the app's limits, and the record kept on the clip. Pictures and sound only add to what
// the AI sees: their failures leave them out.
import { aiStatus } from "../../bridge/ai";
import { coverFrames, coverSave } from "../../bridge/covers";
import { newJobId } from "../../bridge/jobs";
import { mediaAudioStats } from "../../bridge/media";
import { clipReviewView } from "../../flow/clipView";
import type { CachedTranscript } from "../../flow/transcription";
import {
  clipChecks,
  clipFacts,
  reviewBasis,
  scoreClip,
  type Check,
  type ClipFacts,
  type ClipScore,
  type MeasuredAudio,
  type ReviewFrame,
} from "../../lib/clipScore";
import { titleTemplate } from "../../lib/cover";
import { clipCards, placeCards } from "../../lib/cards/cardRecord";
import type { Channel, Clip, Project, Ratio, RenderRecord } from "../../lib/project/types";
import { clipDigest, type ClipDigest } from "../../lib/revise";
import type { JsonTaskMeta, JsonTaskOptions } from "../../lib/ai";

/**
 * The score kept on a clip's review record, or null when the record holds none. Older records may
 * lack some marks (the panel reads those with care); every score this page wrote has `overall`.
 */
export function storedScore(value: unknown): ClipScore | null {
  if (typeof value !== "object" || value === null) return null;
  const overall = (value as { overall?: unknown }).overall;
  return overall === null || typeof overall === "number" ? (value as ClipScore) : null;
}

/** The record kept on the clip as `postReview`. */
export interface PostReview {
  score: ClipScore;
  at: number;
  basis: string;
  renderedAt?: number;
  frames?: number;
  charged?: string;
}

export interface ReviewInputs {
  digest: ClipDigest;
  facts: ClipFacts;
  checks: Check[];
  basis: string;
}

const r3 = (t: number) => Math.round(t * 1000) / 1000;

/** The three moments the AI is shown: the first frame, the hook and the middle. */
export function reviewMoments(
  durationSec: number,
  introSec: number,
  hookSec: number,
): { label: string; t: number }[] {
  const hook = Math.min(durationSec - 0.1, introSec + Math.min(1.5, Math.max(0.3, hookSec / 2)));
  return [
    { label: "first frame", t: 0.2 },
    { label: "hook (first scene)", t: hook },
    { label: "middle of the clip", t: durationSec / 2 },
  ].map((m) => ({ ...m, t: r3(Math.max(0, m.t)) }));
}

/** Whether the clip stops inside a phrase: its last range ends before the phrase it cuts. */
function endsMidSentence(
  clip: Clip,
  phrases: readonly { sourceId: string; start: number; end: number }[],
): boolean {
  const plans = (clip.board?.plans ?? []) as { ranges?: { source: string; end: number }[] }[];
  const last = plans.at(-1)?.ranges?.at(-1);
  if (!last) return false;
  const phrase = phrases.find(
    (p) => p.sourceId === last.source && p.start < last.end && p.end > last.end,
  );
  return phrase !== undefined && phrase.end - last.end > 0.15;
}

/** The digest, facts and checks of one size of the clip, and the basis a score is made from. */
export function reviewInputs(input: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  transcripts: Readonly<Record<string, CachedTranscript>>;
}): ReviewInputs {
  const { channel, clip, ratio } = input;
  const view = clipReviewView(input);
  const render = clip.renders?.[ratio];
  const brollOn = new Set(clip.scenes.filter((s) => s.options?.broll).map((s) => s.id));
  const slots =
    ((clip.board?.plans ?? []) as { brollSlots?: { sceneId: string; start: number; end: number }[] }[]) // prettier-ignore
      .flatMap((p) => p.brollSlots ?? [])
      .filter((slot) => brollOn.has(slot.sceneId));
  // The cards as the render lays them: from their scene's start plus their offset.
  const cards = placeCards(
    clipCards(clip.cards),
    view.scenes.map((s) => ({ sceneId: s.sceneId, start: s.outStart, end: s.outEnd })),
    view.totalSec,
  );
  const facts = clipFacts({
    channel,
    clip,
    ratio,
    scenes: view.scenes,
    finish: view.finish,
    words: view.words,
    broll: slots.map((s) => ({ start: s.start, end: s.end })),
    brollSlots: slots.length,
    cardStarts: cards.map((c) => c.start),
    ...(render ? { render } : {}),
    coverTemplate: titleTemplate(channel.style.cover)?.enabled === true,
    subtitlesOn: view.subtitles,
    endsMidSentence: endsMidSentence(clip, view.phrases ?? []),
  });
  const digest = clipDigest(view);
  return { digest, facts, checks: clipChecks(facts), basis: reviewBasis(digest, facts) };
}

/** Pictures may go to the AI: the size is rendered, the page is in the app, a source is set. */
export async function framesAllowed(inShell: boolean, render: RenderRecord | undefined) {
  if (!inShell || !render?.outPath) return false;
  const status = await aiStatus().catch(() => null);
  return status !== null && ["custom", "local", "rorov"].includes(String(status.mode));
}

async function reviewPictures(
  projectDir: string,
  clipId: string,
  render: RenderRecord,
  facts: ClipFacts,
): Promise<ReviewFrame[]> {
  try {
    const moments = reviewMoments(render.durationSec ?? 0, facts.introSec ?? 0, facts.hookSec);
    const grabbed = await coverFrames(
      moments.map((m) => ({ path: render.outPath, t: m.t })),
      360,
    );
    const frames: ReviewFrame[] = [];
    for (const [i, moment] of moments.entries()) {
      const data = grabbed[i]?.data;
      if (!data) throw new Error(grabbed[i]?.error ?? "no picture");
      // The model request takes pictures as files of the project, never as data URLs: the
      // same names each run, so a new score replaces the last one's pictures.
      const saved = await coverSave(projectDir, `render/review/${clipId}-${i + 1}.jpg`, data);
      frames.push({ label: moment.label, t: moment.t, image: saved.path });
    }
    return frames;
  } catch {
    return [];
  }
}

async function renderAudio(
  projectDir: string,
  render: RenderRecord,
): Promise<MeasuredAudio | null> {
  try {
    const stats = await mediaAudioStats(
      projectDir,
      render.outPath,
      render.durationSec ?? 0,
      newJobId("job"),
    );
    return { lufs: stats.lufs, noiseFloor: stats.noiseFloor, flatFactor: stats.flatFactor };
  } catch {
    return null;
  }
}

/** Scores the clip at one size; the record to store (its basis taken before the AI ran). */
export async function runClipScore(
  input: {
    project: Project;
    channel: Channel;
    clip: Clip;
    ratio: Ratio;
    transcripts: Readonly<Record<string, CachedTranscript>>;
    inShell: boolean;
    projectDir: string | null;
    now?: () => number;
    /** The charge note of the score's calls, when one is shown. */
    chargeOf?: (used: JsonTaskMeta) => string | null;
  },
  options: Pick<JsonTaskOptions, "llm" | "signal"> = {},
): Promise<PostReview> {
  const { clip, ratio, projectDir } = input;
  const inputs = reviewInputs(input);
  const render = clip.renders?.[ratio];
  const allowed = projectDir !== null && (await framesAllowed(input.inShell, render));
  const [frames, audio] = await Promise.all([
    allowed && render ? reviewPictures(projectDir, clip.id, render, inputs.facts) : [],
    input.inShell && render && projectDir !== null ? renderAudio(projectDir, render) : null,
  ]);
  const result = await scoreClip(
    {
      channel: input.channel,
      project: input.project,
      clip,
      digest: inputs.digest,
      facts: inputs.facts,
      checks: inputs.checks,
      frames,
      audio,
    },
    options,
  );
  const record: PostReview = {
    score: result.score,
    at: (input.now ?? Date.now)(),
    basis: inputs.basis,
  };
  if (typeof render?.renderedAt === "number") record.renderedAt = render.renderedAt;
  if (result.framesSeen > 0) record.frames = result.framesSeen;
  const charged = input.chargeOf?.(result.meta);
  if (charged) record.charged = charged;
  return record;
}
