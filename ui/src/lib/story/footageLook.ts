// The footage look: every picture-only clip gets its steady stretch (from the visual scan) and a
// description of what it shows (from the AI's look at its frames, else a guess from the file
// name and motion). A description the creator typed is never replaced.
import { newJobId, type PageError } from "../../bridge";
import { mediaVisualScan } from "../../bridge/media";
import { thAi } from "../../i18n/thAi";
import {
  describeClips,
  type DescribeClip,
  type DescribeOptions,
  type DescribeResult,
} from "../aimedia/footage";
import type { FootageItem, FootageVisual, Transcript } from "../project/types";
import { cutToLimit } from "../thai";
import {
  bestFromSamples,
  defaultBest,
  guessDescription,
  speechFacts,
  type MotionSample,
} from "./pictures";

export interface LookProgress {
  pct: number;
  message: string;
}

export interface FootageLookOptions {
  projectDir: string;
  /** The model that describes, for the descriptions' keys. */
  model: string;
  /** The chosen AI source can see pictures. */
  vision: boolean;
  context: string;
  onProgress?: (progress: LookProgress) => void;
  signal?: AbortSignal;
  /** Replaces the visual scan (tests). */
  scan?: (projectDir: string, hash: string) => Promise<{ samples: MotionSample[] }>;
  /** Replaces the describer (tests). */
  describe?: (
    context: string,
    clips: readonly DescribeClip[],
    options: DescribeOptions,
  ) => Promise<DescribeResult>;
  now?: () => number;
}

export interface FootageLookResult {
  /** The new picture record of each item looked at. */
  patches: Map<string, FootageVisual>;
  described: number;
  guessed: number;
  note?: string;
}

const descKey = (item: FootageItem, model: string): string => `${item.media.hash}:${model}`;

/** The clips the look covers: picture clips with media. */
export function lookItems(footage: readonly FootageItem[]): FootageItem[] {
  return footage.filter((item) => item.media?.path && item.visual && item.visual.kind === "visual");
}

function needsDescription(item: FootageItem, model: string): boolean {
  const visual = item.visual!;
  if (!visual.description || visual.description.trim() === "") return true;
  if (visual.source === "user") return false;
  if (visual.source === "ai") return visual.descKey !== descKey(item, model);
  return true;
}

/** Looks at the picture clips of the footage. */
export async function lookAtFootage(
  footage: readonly FootageItem[],
  options: FootageLookOptions,
): Promise<FootageLookResult> {
  const items = lookItems(footage);
  const scan =
    options.scan ?? ((dir: string, hash: string) => mediaVisualScan(dir, hash, newJobId("vscan")));
  const describe = options.describe ?? describeClips;
  const now = options.now ?? Date.now;
  const report = (pct: number, message: string) => options.onProgress?.({ pct, message });
  const t = thAi.footageLook;
  const patches = new Map<string, FootageVisual>();
  const samplesOf = new Map<string, MotionSample[]>();

  // 1. Steady stretches.
  const unscanned = items.filter((item) => !item.visual?.best);
  for (const [i, item] of unscanned.entries()) {
    if (options.signal?.aborted) break;
    report(
      Math.round((40 * i) / Math.max(1, unscanned.length)),
      t.scanning(i + 1, unscanned.length, item.name),
    );
    let samples: MotionSample[] = [];
    try {
      samples = (await scan(options.projectDir, item.media.hash)).samples;
    } catch {
      samples = [];
    }
    samplesOf.set(item.id, samples);
    const best =
      samples.length > 0
        ? bestFromSamples(samples, item.media.durationSec)
        : defaultBest(item.media.durationSec);
    patches.set(item.id, { ...item.visual!, best });
  }

  // 2. The AI looks at the clips without a fresh description.
  const stale = items.filter((item) => needsDescription(item, options.model));
  let note: string | undefined;
  let described = 0;
  const describedIds = new Set<string>();
  if (stale.length > 0 && !options.vision) {
    note = t.noVision;
  } else if (stale.length > 0) {
    const started = now();
    const result = await describe(
      options.context,
      stale.map((item) => ({
        id: item.id,
        name: item.name,
        durationSec: item.media.durationSec,
        ...(item.media.poster ? { poster: item.media.poster } : {}),
        ...(item.media.filmstrip ? { filmstrip: item.media.filmstrip } : {}),
      })),
      {
        ...(options.signal ? { signal: options.signal } : {}),
        onProgress: (progress) => {
          const left = progress.total - progress.done;
          const remaining =
            progress.done > 0
              ? Math.round((((now() - started) / progress.done) * left) / 1000)
              : undefined;
          report(
            45 + Math.round((55 * progress.done) / Math.max(1, progress.total)),
            t.describing(progress.described, progress.total, progress.failed, remaining),
          );
        },
      },
    );
    if (result.stop && result.clips.length === 0) {
      const error: PageError = { code: result.stop.code, message: result.stop.message, status: 0 };
      throw error;
    }
    for (const clip of result.clips) {
      const item = items.find((i) => i.id === clip.id);
      if (!item) continue;
      described += 1;
      describedIds.add(item.id);
      patches.set(item.id, {
        ...(patches.get(item.id) ?? item.visual!),
        description: clip.usable ? clip.description : `${clip.description}${t.maybeUnusable}`,
        tags: clip.tags,
        shot: clip.shot,
        source: "ai",
        confidence: clip.usable ? "high" : "low",
        descKey: descKey(item, options.model),
      });
    }
    if (result.stop) note = result.stop.message;
    else if (result.failed.length > 0) note = t.failedSome(result.failed.length);
    else if (result.failReason && result.clips.length === 0) note = result.failReason;
  }

  // 3. A guess for every clip still without a fresh description.
  let guessed = 0;
  for (const item of stale) {
    if (describedIds.has(item.id)) continue;
    const current = patches.get(item.id) ?? item.visual!;
    const guess = guessDescription(item.name, item.media.durationSec, samplesOf.get(item.id) ?? []);
    guessed += 1;
    patches.set(item.id, { ...current, ...guess, source: "heuristic" });
  }
  report(100, t.done);
  return { patches, described, guessed, ...(note ? { note } : {}) };
}

/** The footage with the look's patches, keeping the creator's own descriptions and kinds. */
export function mergeLook(
  footage: readonly FootageItem[],
  patches: ReadonlyMap<string, FootageVisual>,
): FootageItem[] {
  return footage.map((item) => {
    const patch = patches.get(item.id);
    if (!patch || !item.visual) return item;
    const mine = item.visual;
    const keepText = mine.source === "user";
    return {
      ...item,
      visual: {
        ...mine,
        ...patch,
        ...(keepText
          ? {
              description: mine.description,
              tags: mine.tags,
              source: "user" as const,
              confidence: mine.confidence,
            }
          : {}),
        kind: mine.kindByUser ? mine.kind : patch.kind,
        ...(mine.kindByUser ? { kindByUser: true } : {}),
      },
    };
  });
}

export const MAX_DESCRIPTION_CHARS = 140;

/** A description typed by the creator; an empty one goes back to the guess. */
export function editDescription(item: FootageItem, text: string): FootageItem {
  const visual = item.visual ?? { kind: "visual", speechSec: 0, words: 0 };
  const trimmed = text.trim();
  if (trimmed === "") {
    const guess = guessDescription(item.name, item.media.durationSec);
    return { ...item, visual: { ...visual, ...guess, source: "heuristic" } };
  }
  return {
    ...item,
    visual: {
      ...visual,
      description: cutToLimit(trimmed, MAX_DESCRIPTION_CHARS),
      source: "user",
      confidence: "high",
    },
  };
}

/** The picture kind of an item from its transcript: silent media is pictures. */
export function visualFromTranscript(
  item: FootageItem,
  transcript: Transcript | null,
): FootageVisual {
  const visual = item.visual;
  const base = visual ?? { kind: "visual", speechSec: 0, words: 0 };
  if (!item.media?.hasAudio)
    return { ...base, kind: visual?.kindByUser ? base.kind : "visual", speechSec: 0, words: 0 };
  if (!transcript) return base;
  const facts = speechFacts(transcript.words, item.media.durationSec);
  return {
    ...base,
    speechSec: facts.speechSec,
    words: facts.words,
    kind: visual?.kindByUser ? base.kind : facts.kind,
  };
}
