// The creator's own picture clips (footage without talking) as material for scenes and b-roll,
// and how well one of them fits a line.
import type { FootageItem } from "../project/types";
import { wordSet } from "./words";

export interface OwnClip {
  /** The footage id, also the source id of the picture. */
  id: string;
  name: string;
  path: string;
  relPath?: string;
  durationSec: number;
  width?: number;
  height?: number;
  description?: string;
  tags?: readonly string[];
  /** The stretch worth showing; the whole clip when unknown. */
  best?: { start: number; end: number };
}

/** Picture clips of the footage list whose file is present. */
export function ownClipsFromFootage(footage: readonly FootageItem[]): OwnClip[] {
  const clips: OwnClip[] = [];
  for (const item of footage) {
    if (item.sourceState === "missing" || !item.media?.path) continue;
    if (item.visual?.kind !== "visual") continue;
    const relPath = typeof item.media.relPath === "string" ? item.media.relPath : undefined;
    clips.push({
      id: item.id,
      name: item.name,
      path: item.media.path,
      ...(relPath ? { relPath } : {}),
      durationSec: item.media.durationSec,
      width: item.media.width,
      height: item.media.height,
      description: item.visual.description,
      tags: item.visual.tags,
      best: item.visual.best,
    });
  }
  return clips;
}

/** The clip's best window within its length. */
export function bestWindow(clip: OwnClip): { start: number; end: number } {
  const length = Math.max(0, clip.durationSec);
  const start = Math.min(length, Math.max(0, clip.best?.start ?? 0));
  const end = Math.min(length, Math.max(start, clip.best?.end ?? length));
  return end > start ? { start, end } : { start: 0, end: length };
}

/** The key that marks a moment of an own clip as used: own-<id>@<start>. */
export const ownKey = (clipId: string, start: number): string =>
  `own-${clipId}@${Math.round(start * 100) / 100}`;

export const ownKeyPrefix = (clipId: string): string => `own-${clipId}@`;

export const isOwnKeyOf = (key: string, clipId: string): boolean =>
  key.startsWith(ownKeyPrefix(clipId));

const describe = (clip: OwnClip): string =>
  [clip.description ?? "", ...(clip.tags ?? [])].join(" ");

/**
 * Words the line shares with the clip's description and tags. With `longWordsDouble`, words of
 * four letters or more count twice: they carry more meaning than short Thai particles.
 */
export function sharedWordScore(line: string, clip: OwnClip, longWordsDouble = false): number {
  const lineWords = wordSet(line);
  let score = 0;
  for (const word of wordSet(describe(clip))) {
    if (!lineWords.has(word)) continue;
    score += longWordsDouble && Array.from(word).length >= 4 ? 2 : 1;
  }
  return score;
}

/** The clip sharing the most words with the line (the first on ties), when any share one. */
export function bestOwnMatch(
  line: string,
  clips: readonly OwnClip[],
  longWordsDouble = false,
): { clip: OwnClip; score: number } | undefined {
  let best: { clip: OwnClip; score: number } | undefined;
  for (const clip of clips) {
    const score = sharedWordScore(line, clip, longWordsDouble);
    if (score > 0 && (!best || score > best.score)) best = { clip, score };
  }
  return best;
}
