// The beat-cut montage: the creator's pictures and clips cut to the beats of a song (or an even
// 120 bpm grid without one), shared fairly among the sources and never the same source twice in
// a row when another is possible, grouped into scenes of about eight beats.
import type { BeatGrid } from "../../bridge/music";
import type { SceneVisual } from "../visuals/sources";
import { thDub } from "../../i18n/thDub";

export interface BeatSource {
  id: string;
  name: string;
  path: string;
  width: number;
  height: number;
  durationSec: number;
  /** The clip's best window, when the footage step found one. */
  best?: { start: number; end: number };
}

export interface BeatShot {
  sourceId: string;
  start: number;
  sec: number;
  visual: SceneVisual;
}

// A type rather than an interface: the clip's voice-over board stores its scenes as open records.
export type BeatScene = {
  id: string;
  beat: string;
  text: string;
  highlights: string[];
  query: string;
  visualHint: "own";
  visual: SceneVisual;
  shots?: { visual: SceneVisual; sec: number }[];
  holdSec: number;
  subtitles: false;
};

export interface BeatCut {
  scenes: BeatScene[];
  totalSec: number;
  /** 0 when the song gave no usable grid. */
  bpm: number;
  beatsPerShot: number;
  shots: BeatShot[];
  warnings: string[];
}

/** How the montage's music plays: full level, no ducking, short fade in, long fade out. */
export const BEAT_CUT_MUSIC = { gain: 1, fadeInMs: 150, fadeOutMs: 2000 } as const;

const PICTURE = /\.(jpe?g|png|webp|heic|gif|bmp)$/i;
const PICTURE_SEC = 3;
const r3 = (n: number) => Math.round(n * 1000) / 1000;

interface Window {
  source: BeatSource;
  picture: boolean;
  start: number;
  end: number;
}

function windowOf(source: BeatSource): Window | null {
  if (!(source.width > 0 && source.height > 0)) return null;
  if (PICTURE.test(source.path)) return { source, picture: true, start: 0, end: PICTURE_SEC };
  const d = source.durationSec;
  if (!(d > 0.5)) return null;
  const best = source.best;
  if (best && best.end - best.start >= 0.5) {
    return { source, picture: false, start: Math.max(0, best.start), end: Math.min(d, best.end) };
  }
  if (d > 2) return { source, picture: false, start: 0.3, end: d - 0.3 };
  return { source, picture: false, start: 0, end: d };
}

function evenGrid(lengthSec: number): BeatGrid {
  const beats: number[] = [];
  const strength: number[] = [];
  for (let i = 0; i * 0.5 <= lengthSec; i++) {
    beats.push(r3(i * 0.5));
    strength.push(i % 4 === 0 ? 1 : 0.5);
  }
  return { bpm: 120, beats, strength, durationSec: lengthSec };
}

/** 1, 2 or 4 beats a shot: the one closest (log scale) to 1.2 s a shot. */
export function beatsPerShot(bpm: number): number {
  const wanted = 1.2 / (60 / bpm);
  return [1, 2, 4].reduce((best, n) =>
    Math.abs(Math.log(n / wanted)) < Math.abs(Math.log(best / wanted)) ? n : best,
  );
}

function shotsOf(w: Window, shotSec: number): number {
  return w.picture ? 1 : Math.floor((w.end - w.start) / Math.max(0.2, shotSec));
}

export interface BeatCutInput {
  sources: readonly BeatSource[];
  /** The song's beat grid; null when none was read. */
  grid: BeatGrid | null;
  /** The song's length; null without a song. */
  songSec: number | null;
  targetSec: number;
}

export function beatCut(input: BeatCutInput): BeatCut {
  const B = thDub.music.beat;
  const warnings: string[] = [];
  const windows = input.sources.map(windowOf).filter((w): w is Window => w !== null);
  if (windows.length === 0) {
    return { scenes: [], totalSec: 0, bpm: 0, beatsPerShot: 1, shots: [], warnings: [B.noSource] };
  }
  const song = input.songSec !== null && input.songSec > 0 ? input.songSec : null;
  const usable = input.grid !== null && input.grid.bpm > 0 && input.grid.beats.length >= 8;
  if (song !== null && !usable) warnings.push(B.noGrid);
  if (song === null) warnings.push(B.noSong);
  const grid = usable ? input.grid! : evenGrid(Math.max(input.targetSec, song ?? 0) + 1);

  const perShot = beatsPerShot(grid.bpm);
  const shotSec = (60 / grid.bpm) * perShot;
  const capacity = windows.reduce((sum, w) => sum + shotsOf(w, shotSec) * shotSec, 0);
  const target = Math.max(4, input.targetSec);
  const songLimit = song !== null ? song - 0.3 : Infinity;
  const length = Math.min(target, songLimit, Math.max(capacity, 2 * shotSec));
  if (song !== null && song < input.targetSec - 1) warnings.push(B.songShort(Math.round(song)));
  if (capacity < input.targetSec - 1 && capacity < songLimit - 1) {
    warnings.push(B.fewPictures(Math.round(capacity)));
  }

  // Where the montage ends: the last bar start, else the last beat, else two shots.
  const beats = grid.beats;
  const inRange = (t: number) => t <= length + 1e-9 && t > 1;
  let end = -1;
  for (let i = beats.length - 1; i >= 0; i--) {
    if (i % 4 === 0 && inRange(beats[i]!)) {
      end = beats[i]!;
      break;
    }
  }
  if (end < 0) {
    for (let i = beats.length - 1; i >= 0; i--) {
      if (inRange(beats[i]!)) {
        end = beats[i]!;
        break;
      }
    }
  }
  if (end < 0) end = Math.min(length, 2 * shotSec);

  const cuts = [0];
  beats.forEach((t, i) => {
    if (t > end + 1e-9 || t - cuts[cuts.length - 1]! < 0.5) return;
    const onShot = i % perShot === 0;
    const strong = perShot === 4 && i % 2 === 0 && (grid.strength[i] ?? 0) >= 0.9;
    if (onShot || strong || Math.abs(t - end) < 1e-9) cuts.push(t);
  });
  if (Math.abs(cuts[cuts.length - 1]! - end) > 1e-9) {
    if (end - cuts[cuts.length - 1]! < 0.5 && cuts.length > 1) cuts[cuts.length - 1] = end;
    else cuts.push(end);
  }
  const lengths = cuts.slice(1).map((t, i) => r3(t - cuts[i]!));
  const shotCount = lengths.length;

  // Shots shared in proportion to the windows (a picture counts 1), never above what a source gives.
  const caps = windows.map((w) => shotsOf(w, shotSec));
  const weights = windows.map((w) => (w.picture ? 1 : w.end - w.start));
  const weightSum = weights.reduce((a, b) => a + b, 0);
  const exact = weights.map((w) => (shotCount * w) / weightSum);
  const share = exact.map((x, i) => Math.min(caps[i]!, Math.floor(x)));
  let left = shotCount - share.reduce((a, b) => a + b, 0);
  while (left > 0) {
    const order = exact
      .map((x, i) => ({ i, rest: x - Math.floor(x) }))
      .filter(({ i }) => share[i]! < caps[i]!)
      .sort((a, b) => b.rest - a.rest || a.i - b.i);
    if (order.length === 0) break;
    for (const { i } of order) {
      if (left === 0) break;
      share[i]! += 1;
      left -= 1;
    }
  }
  // Sources that still have room take any shots left (one each, the earlier first).
  for (let i = 0; left > 0 && i < windows.length; i = (i + 1) % windows.length) {
    if (share.every((s, k) => s >= caps[k]!)) break;
    if (share[i]! < caps[i]!) {
      share[i]! += 1;
      left -= 1;
    }
  }

  const remaining = [...share];
  const used = share.map(() => 0);
  const shots: BeatShot[] = [];
  let previous = -1;
  let at = 0;
  for (let k = 0; k < lengths.length; k++) {
    let pick = -1;
    for (let i = 0; i < windows.length; i++) {
      if (remaining[i]! <= 0) continue;
      if (i === previous && remaining.some((r, j) => j !== i && r > 0)) continue;
      if (pick < 0 || remaining[i]! > remaining[pick]!) pick = i;
    }
    if (pick < 0) break;
    const w = windows[pick]!;
    const sec = lengths[k]!;
    const u = used[pick]!;
    const q = Math.max(1, share[pick]!);
    let visual: SceneVisual;
    let start: number;
    if (w.picture) {
      start = 0;
      visual = {
        kind: "image",
        source: "own",
        label: w.source.name,
        path: w.source.path,
        key: `beat-${w.source.id}@0`,
        startSec: 0,
        durationSec: PICTURE_SEC,
        width: w.source.width,
        height: w.source.height,
        motion: "zoom-in",
      };
    } else {
      const part = (w.end - w.start) / q;
      const centre = w.start + part * (u + 0.5);
      start = r3(Math.max(w.start, Math.min(w.end - sec, centre - sec / 2)));
      const until = Math.min(w.source.durationSec, start + sec + 0.05);
      visual = {
        kind: "video",
        source: "own",
        label: w.source.name,
        path: w.source.path,
        key: `beat-${w.source.id}@${start}`,
        startSec: start,
        durationSec: r3(until - start),
        width: w.source.width,
        height: w.source.height,
      };
    }
    shots.push({ sourceId: w.source.id, start, sec, visual });
    remaining[pick]! -= 1;
    used[pick]! += 1;
    previous = pick;
    at += sec;
  }

  // Scenes of about eight beats; a last scene under 2 s joins the one before.
  const perScene = Math.max(1, Math.round(8 / perShot));
  const groups: BeatShot[][] = [];
  for (let i = 0; i < shots.length; i += perScene) groups.push(shots.slice(i, i + perScene));
  const total = (g: readonly BeatShot[]) => g.reduce((s, x) => s + x.sec, 0);
  if (groups.length > 1 && total(groups[groups.length - 1]!) < 2) {
    const last = groups.pop()!;
    groups[groups.length - 1]!.push(...last);
  }
  const scenes: BeatScene[] = groups.map((group, i) => {
    const scene: BeatScene = {
      id: `bc${i + 1}`,
      beat: i === 0 ? B.hook : B.beat,
      text: "",
      highlights: [],
      query: "",
      visualHint: "own",
      visual: group[0]!.visual,
      holdSec: r3(total(group)),
      subtitles: false,
    };
    if (group.length > 1) scene.shots = group.map((s) => ({ visual: s.visual, sec: s.sec }));
    return scene;
  });
  return {
    scenes,
    totalSec: r3(at),
    bpm: usable ? grid.bpm : 0,
    beatsPerShot: perShot,
    shots,
    warnings,
  };
}
