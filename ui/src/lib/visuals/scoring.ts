// Ranking stock videos for one b-roll slot: the right shape, long enough, sharp enough, and not
// a clip the channel already showed elsewhere.
import type { BrollResult, VideoFile } from "../../bridge/broll";

export type Orientation = "portrait" | "landscape" | "square";

export interface FrameSize {
  width: number;
  height: number;
}

export interface VideoSlotNeed {
  neededSec: number;
  orientation: Orientation | "any";
  output: FrameSize;
  /** Keys (provider-id) already placed in this clip; they are left out. */
  used?: ReadonlySet<string>;
  /** Keys shown in the channel's other clips; they stay in but rank low. */
  avoid?: ReadonlySet<string> | ReadonlyMap<string, unknown>;
}

export interface ScoredVideo {
  result: BrollResult;
  key: string;
  score: number;
  /** Position in the search results. */
  index: number;
  /** The rendition the score counted on. */
  file: VideoFile;
}

export const stockKey = (result: Pick<BrollResult, "provider" | "id">): string =>
  `${result.provider}-${result.id}`;

/** Portrait below 0.87 width/height, landscape above 1.15, square between. */
export function orientationOf(width: number, height: number): Orientation {
  const ratio = width / height;
  if (ratio < 0.87) return "portrait";
  if (ratio > 1.15) return "landscape";
  return "square";
}

const PLAYABLE = /(^|[/.])(mp4|webm)$/iu;

function isPlayable(file: VideoFile): boolean {
  const type = typeof file.fileType === "string" ? file.fileType : "";
  const link = typeof file.link === "string" ? file.link.split("?")[0] : "";
  return (
    (PLAYABLE.test(type) || PLAYABLE.test(link)) &&
    Number.isFinite(file.width) &&
    Number.isFinite(file.height) &&
    file.width > 0 &&
    file.height > 0
  );
}

const shortSide = (size: FrameSize): number => Math.min(size.width, size.height);

/** The smallest rendition that covers the output, else the largest one. */
export function bestVideoFile(
  files: readonly VideoFile[],
  output: FrameSize,
): VideoFile | undefined {
  const playable = files.filter(isPlayable);
  if (playable.length === 0) return undefined;
  const need = shortSide(output);
  const covering = playable
    .filter((file) => shortSide(file) >= need)
    .sort((a, b) => shortSide(a) - shortSide(b));
  if (covering.length > 0) return covering[0];
  return [...playable].sort((a, b) => shortSide(b) - shortSide(a))[0];
}

function durationScore(duration: number, needed: number): number {
  if (duration + 0.05 < needed) return -3 - 2 * (needed - duration);
  const comfortable = 4 * needed + 6;
  if (duration <= comfortable) return 2;
  // Very long clips are harder to trim well and slower to fetch.
  return 2 - 1.5 * Math.min(1, (duration - comfortable) / 30);
}

function orientationScore(item: Orientation, wanted: Orientation | "any"): number {
  if (wanted === "any") return 0;
  if (item === wanted) return 3;
  if (item === "square" || wanted === "square") return 0.5;
  return -4;
}

const avoids = (avoid: VideoSlotNeed["avoid"], key: string): boolean =>
  avoid !== undefined && avoid.has(key);

/** Scores the videos of one search for a slot, best first (ties keep the search order). */
export function scoreStockVideos(
  results: readonly BrollResult[],
  need: VideoSlotNeed,
): ScoredVideo[] {
  const scored: ScoredVideo[] = [];
  results.forEach((result, index) => {
    const key = stockKey(result);
    if (need.used?.has(key)) return;
    const file = bestVideoFile(result.files ?? [], need.output);
    if (!file) return;
    const width = result.width > 0 ? result.width : file.width;
    const height = result.height > 0 ? result.height : file.height;
    let score = -0.15 * index;
    score += orientationScore(orientationOf(width, height), need.orientation);
    score += durationScore(result.durationSec, need.neededSec);
    score += shortSide(file) >= shortSide(need.output) ? 1 : -1.5;
    if (avoids(need.avoid, key)) score -= 8;
    scored.push({ result, key, score, index, file });
  });
  return scored.sort((a, b) => b.score - a.score || a.index - b.index);
}
