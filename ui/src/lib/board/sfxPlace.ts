// The placement filter of the AI's sound suggestions: a fast model names moments across the whole
// clip, and only those that keep the density's rules become placed sounds — few enough, far
// enough apart, varied, not crowding any 10 seconds, and spread over the clip.
import type { Anchor, Density } from "../sound/pacing";
import { DENSITIES } from "../sound/pacing";
import { isBuiltinSound, type BuiltinSound } from "../sound/catalogue";
import { wordSalience } from "../thai/keywords";

/** One suggestion of the model, as checked by the task's schema. */
export interface SoundSuggestion {
  scene: string;
  sound: string;
  word?: string;
  reason?: string;
}

export interface SuggestWord {
  text: string;
  /** Seconds from the scene's start. */
  offset: number;
  source: string;
  /** Source time of the word. */
  at: number;
}

export interface SuggestScene {
  id: string;
  beat: string;
  startSec?: number;
  text: string;
  durationSec: number;
  words: readonly SuggestWord[];
}

/** A library sound offered to the model under a short id (`lib1` …). */
export interface LibrarySound {
  id: string;
  /** The placement's reference: a file path or a bundled key. */
  ref: string;
  name: string;
  voice: boolean;
}

export interface PlacedDraft {
  sceneId: string;
  /** A built-in sound name, or the library sound's reference. */
  ref: string;
  sound: string;
  builtin: boolean;
  voice: boolean;
  anchor: Anchor;
  /** Clip time. */
  t: number;
  reason: string;
}

/** The most sounds in any 10 seconds, per density. */
export const PER_TEN_SEC: Readonly<Record<Density, number>> = { low: 2, normal: 3, full: 4 };

/** NFC, no white space, quotes or the listed punctuation, lower case. */
export function normalizeWord(text: string): string {
  return text
    .normalize("NFC")
    .replace(/[\s"'“”‘’«».,!?…:;()[\]]/g, "")
    .toLowerCase();
}

/** The word a suggestion names: an equal one first, else the first containing or contained. */
export function findWord(words: readonly SuggestWord[], wanted: string): SuggestWord | undefined {
  const key = normalizeWord(wanted);
  if (!key) return undefined;
  const exact = words.find((w) => normalizeWord(w.text) === key);
  if (exact) return exact;
  return words.find((w) => {
    const n = normalizeWord(w.text);
    return n.length >= 2 && key.length >= 2 && (n.includes(key) || key.includes(n));
  });
}

interface Hit {
  t: number;
  sound: string;
  voice: boolean;
  bucket: number;
  sceneId: string;
}

export function placeSuggestions(input: {
  suggestions: readonly SoundSuggestion[];
  scenes: readonly SuggestScene[];
  library: readonly LibrarySound[];
  density: Density;
  defaultReason?: (sound: string) => string;
}): PlacedDraft[] {
  const info = DENSITIES[input.density];
  const n = input.scenes.length;
  let running = 0;
  const starts = new Map<string, number>();
  for (const scene of input.scenes) {
    const start = scene.startSec ?? running;
    starts.set(scene.id, start);
    running = start + Math.max(0, scene.durationSec);
  }
  const total = running;
  const most = info.maxHits(n, total);
  const gap = Math.max(info.minGapSec, 0.4);
  const cap = info.shareOfOne >= 1 ? Infinity : Math.max(2, Math.ceil(most * info.shareOfOne));
  const perTen = PER_TEN_SEC[input.density];
  const bucketOf = (t: number) =>
    total > 0 ? Math.min(most - 1, Math.max(0, Math.floor((t / total) * most))) : 0;
  const byScene = new Map(input.scenes.map((s) => [s.id, s] as const));
  const libById = new Map(input.library.map((l) => [l.id.toLowerCase(), l] as const));

  const placed: (Hit & { draft: PlacedDraft })[] = [];
  const keepsGap = (t: number) => placed.every((p) => Math.abs(p.t - t) >= gap - 1e-9);
  const crowded = (t: number) => {
    const starts10 = [t, ...placed.map((p) => p.t).filter((p) => p > t - 10 && p <= t)];
    return starts10.some((s) => placed.filter((p) => p.t >= s && p.t < s + 10).length + 1 > perTen);
  };
  const neighbourSame = (t: number, sound: string) => {
    let before: Hit | undefined;
    let after: Hit | undefined;
    for (const p of placed) {
      if (p.t <= t && (!before || p.t > before.t)) before = p;
      if (p.t > t && (!after || p.t < after.t)) after = p;
    }
    return before?.sound === sound || after?.sound === sound;
  };

  const attempt = (s: SoundSuggestion, useBuckets: boolean): boolean => {
    if (placed.length >= most) return false;
    const scene = byScene.get(s.scene.trim());
    if (!scene) return false;
    const soundId = s.sound.trim().toLowerCase();
    const builtin = isBuiltinSound(soundId);
    const lib = builtin ? undefined : libById.get(soundId);
    if (!builtin && !lib) return false;
    if (placed.filter((p) => p.sceneId === scene.id).length >= info.perScene) return false;
    const sceneStart = starts.get(scene.id) ?? 0;

    let anchor: Anchor = { type: "start" };
    let t = sceneStart;
    const named = s.word ? findWord(scene.words, s.word) : undefined;
    if (named && keepsGap(sceneStart + named.offset)) {
      anchor = { type: "word", source: named.source, at: named.at, text: named.text };
      t = sceneStart + named.offset;
    } else if (builtin && !s.word && (soundId === "whoosh" || soundId === "swoosh")) {
      // A transition sound belongs on the change of scene.
    } else {
      let best: SuggestWord | undefined;
      let bestScore = 0;
      for (const w of scene.words) {
        const score = wordSalience(w.text);
        if (score > bestScore && keepsGap(sceneStart + w.offset)) {
          best = w;
          bestScore = score;
        }
      }
      if (best) {
        anchor = { type: "word", source: best.source, at: best.at, text: best.text };
        t = sceneStart + best.offset;
      }
    }

    const sound = builtin ? soundId : (lib as LibrarySound).ref;
    const voice = !!lib?.voice;
    if (!keepsGap(t) || crowded(t)) return false;
    if (useBuckets && placed.some((p) => p.bucket === bucketOf(t))) return false;
    if (voice && placed.filter((p) => p.voice).length >= info.voiceSounds) return false;
    if (placed.filter((p) => p.sound === sound).length >= cap) return false;
    if (neighbourSame(t, sound)) return false;
    const reason =
      s.reason?.trim() ||
      input.defaultReason?.(builtin ? soundId : (lib as LibrarySound).name) ||
      "";
    placed.push({
      t,
      sound,
      voice,
      bucket: bucketOf(t),
      sceneId: scene.id,
      draft: {
        sceneId: scene.id,
        ref: sound,
        sound: builtin ? (soundId as BuiltinSound) : (lib as LibrarySound).name,
        builtin,
        voice,
        anchor,
        t: Math.round(t * 1000) / 1000,
        reason,
      },
    });
    return true;
  };

  const refused = input.suggestions.filter((s) => !attempt(s, true));
  for (const s of refused) attempt(s, false);
  return placed.sort((a, b) => a.t - b.t).map((p) => p.draft);
}
