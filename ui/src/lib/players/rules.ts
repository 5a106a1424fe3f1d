// The small rules of the preview players, kept apart from the elements they drive: when the
// screen hears about the playhead, which sound effects start at a moment, when the music is
// re-seeked, how a keyword pop-up enters and leaves, how a seek bar answers its keys, and how
// visible media are fitted when drawn into a canvas.
import type { Ratio } from "../project/types";
import { ratioFrame } from "../style/frames";

/** The screen is told about playback at most this often unless what it shows changed. */
export const PUBLISH_MS = 66;

/** Decides whether a frame's state reaches the screen: on a new key, or every 66 ms. */
export class PublishGate {
  #key: string | null = null;
  #at = -Infinity;
  /** `key` joins what the screen shows (range, cue, b-roll, hook start); `now` in ms. */
  due(key: string, now: number): boolean {
    if (key !== this.#key || now - this.#at >= PUBLISH_MS) {
      this.#key = key;
      this.#at = now;
      return true;
    }
    return false;
  }
  reset(): void {
    this.#key = null;
    this.#at = -Infinity;
  }
}

/** A sound effect heard in the preview: its clip time, level and length. */
export interface SoundHitLike {
  id: string;
  t: number;
  gain: number;
  durationSec?: number;
  /** How long before its time the sound begins (its impact lies that far in). */
  lead?: number;
}

/** How a sound hit starts: the hit and the offset into its sound. */
export interface SoundStart {
  id: string;
  offset: number;
  gain: number;
}

const UNKNOWN_SOUND_SEC = 0.3;

/**
 * The sounds to start as the clock moves from `prev` to `now` (`lead` = how far ahead of its
 * time a sound begins, unless the hit gives its own). After a start or a jump back of more than 0.25 s (`restart`), everything
 * whose window holds the time starts part-way in; otherwise the hits passed since `prev`.
 */
export function soundsToStart(
  hits: readonly SoundHitLike[],
  prev: number,
  now: number,
  restart: boolean,
  lead = 0,
): { stopAll: boolean; start: SoundStart[] } {
  const stopAll = restart || now < prev - 0.25;
  const start: SoundStart[] = [];
  for (const hit of hits) {
    const from = hit.t - (hit.lead ?? lead);
    const gain = Math.min(1, Math.max(0, hit.gain));
    if (stopAll) {
      const length = hit.durationSec && hit.durationSec > 0 ? hit.durationSec : UNKNOWN_SOUND_SEC;
      if (now >= from && now < from + length) {
        const offset = now - from;
        start.push({ id: hit.id, offset: offset < 0.05 ? 0 : offset, gain });
      }
    } else if (from > prev && from <= now) {
      const offset = now - from;
      start.push({ id: hit.id, offset: offset < 0.05 ? 0 : offset, gain });
    }
  }
  return { stopAll, start };
}

/**
 * Whether the music element must be re-seeked: when paused, after a jump of the clock of more
 * than 0.6 s, or when it drifts more than 0.35 s from where it should be (a drift of about one
 * song length is the loop wrapping, not a drift).
 */
export function musicNeedsSeek(input: {
  paused: boolean;
  jumped: number;
  elementTime: number;
  target: number;
  songSec: number;
}): boolean {
  if (input.paused || Math.abs(input.jumped) > 0.6) return true;
  const drift = Math.abs(input.elementTime - input.target);
  if (drift <= 0.35) return false;
  if (input.songSec > 0 && Math.abs(drift - input.songSec) <= 0.35) return false;
  return true;
}

const r3 = (v: number) => Math.round(v * 1000) / 1000;

/** The scale and opacity of a keyword pop-up `s` seconds into an item of length `d`. */
export function popupLook(s: number, d: number): { scale: number; opacity: number } | null {
  if (!(s >= 0 && s < d)) return null;
  if (s < 0.25) {
    const p = s / 0.25;
    const q = p - 1;
    return {
      scale: r3(0.35 + 0.65 * (1 + 2.9 * q * q * q + 1.9 * q * q)),
      opacity: r3(Math.min(1, 2.5 * p)),
    };
  }
  const tail = Math.min(0.18, d / 3);
  const left = d - s;
  if (left < tail) {
    const r = left / tail;
    return { scale: r3(0.88 + 0.12 * r), opacity: r3(r) };
  }
  return { scale: 1, opacity: 1 };
}

/** The seek bar's answer to a key: the new time, or null for a key it does not take. */
export function seekKey(
  key: string,
  shift: boolean,
  time: number,
  total: number,
  markers: readonly { start: number }[],
): number | null {
  const clamp = (t: number) => Math.min(Math.max(0, total), Math.max(0, t));
  switch (key) {
    case "ArrowRight":
      return clamp(time + (shift ? 5 : 2));
    case "ArrowLeft":
      return clamp(time - (shift ? 5 : 2));
    case "Home":
      return 0;
    case "End":
      return clamp(total);
    case "PageDown": {
      const next = markers.find((m) => m.start > time + 0.001);
      return next ? clamp(next.start) : null;
    }
    case "PageUp": {
      const before = markers.filter((m) => m.start < time - 0.25);
      const prev = before.length ? before[before.length - 1] : markers[0];
      return prev ? clamp(prev.start) : null;
    }
    default:
      return null;
  }
}

/** The share of the bar each scene button takes: its length's share, at least 0.05. */
export function markerShares(markers: readonly { start: number; end: number }[]): number[] {
  const total = markers.reduce((sum, m) => sum + Math.max(0, m.end - m.start), 0);
  if (total <= 0) return markers.map(() => 1 / Math.max(1, markers.length));
  return markers.map((m) => Math.max(0.05, Math.max(0, m.end - m.start) / total));
}

/** Where media of size w × h lands in a box W × H under a CSS object-fit, centred. */
export function fitRect(
  fit: string,
  w: number,
  h: number,
  W: number,
  H: number,
): { x: number; y: number; width: number; height: number } {
  if (!(w > 0 && h > 0) || fit === "fill" || fit === "none") {
    return { x: 0, y: 0, width: W, height: H };
  }
  const scale = fit === "cover" ? Math.max(W / w, H / h) : Math.min(W / w, H / h);
  const width = w * scale;
  const height = h * scale;
  return { x: (W - width) / 2, y: (H - height) / 2, width, height };
}

/** A tap on the picture as fractions of the frame, kept within 0 to 1, to thousandths. */
export function pickPoint(
  clientX: number,
  clientY: number,
  box: { left: number; top: number; width: number; height: number },
): { x: number; y: number } {
  const f = (v: number, size: number) =>
    size > 0 ? Math.round(Math.min(1, Math.max(0, v / size)) * 1000) / 1000 : 0.5;
  return { x: f(clientX - box.left, box.width), y: f(clientY - box.top, box.height) };
}

const SCENE_WIDTH: Record<Ratio, number> = { "9:16": 276, "1:1": 300, "4:5": 290, "16:9": 300 };
const VOICEOVER_WIDTH: Record<Ratio, number> = {
  "9:16": 240,
  "1:1": 280,
  "4:5": 260,
  "16:9": 320,
};

/** The player's frame: CSS width, aspect and corner radius, for the scene or voice-over player. */
export function playerFrame(
  ratio: Ratio,
  kind: "scene" | "voiceover",
  maxWidth?: number,
): { width: number; aspect: string; radius: number } {
  const table = kind === "scene" ? SCENE_WIDTH : VOICEOVER_WIDTH;
  const base = table[ratio] ?? table["9:16"];
  const width = maxWidth && maxWidth > 0 && maxWidth < base ? maxWidth : base;
  const radius = ratio === "16:9" ? 18 : kind === "scene" ? 28 : 26;
  return { width, aspect: ratio.replace(":", " / "), radius };
}

/** The frame a preview draws at: the output's aspect with its shorter side at most 540 px. */
export function previewFrame(ratio: string): { width: number; height: number } {
  const output = ratioFrame(ratio);
  const scale = Math.min(1, 540 / Math.min(output.width, output.height));
  return {
    width: Math.round(output.width * scale),
    height: Math.round(output.height * scale),
  };
}
