// The speech-energy scan of a source, decoded once: levels in dB per hop, the zero-crossing rate,
// and the noise floor and speech level that cut points are judged against.

import type { SpeechEnergy } from "./types";

export interface EnergyTrack {
  hopSec: number;
  /** Level of each hop in dB (byte − 100). */
  db: Float32Array;
  zcr: Uint8Array | null;
  /** 10th percentile of the levels. */
  floor: number;
  /** 90th percentile of the levels. */
  speech: number;
}

function bytes(value: string | ArrayLike<number> | undefined): Uint8Array | null {
  if (value == null) return null;
  if (typeof value === "string") {
    try {
      const bin = atob(value);
      const out = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
      return out;
    } catch {
      return null;
    }
  }
  return Uint8Array.from(value);
}

/** The value at percentile p (0–100) of the values, by nearest rank. */
export function percentile(values: ArrayLike<number>, p: number): number {
  const n = values.length;
  if (n === 0) return NaN;
  const sorted = Float64Array.from(values).sort();
  const rank = Math.min(n - 1, Math.max(0, Math.ceil((p / 100) * n) - 1));
  return sorted[rank]!;
}

const cache = new WeakMap<object, EnergyTrack | null>();

/** Decodes a scan; nothing for a missing or unusable one. Decoded tracks are remembered. */
export function energyTrack(energy: SpeechEnergy | null | undefined): EnergyTrack | null {
  if (!energy || typeof energy !== "object") return null;
  const hit = cache.get(energy);
  if (hit !== undefined) return hit;
  let track: EnergyTrack | null = null;
  const raw = bytes(energy.db);
  if (raw && raw.length > 0 && Number.isFinite(energy.hopSec) && energy.hopSec > 0) {
    const db = new Float32Array(raw.length);
    for (let i = 0; i < raw.length; i++) db[i] = raw[i]! - 100;
    const zcr = bytes(energy.zcr);
    track = {
      hopSec: energy.hopSec,
      db,
      zcr: zcr && zcr.length > 0 ? zcr : null,
      floor: percentile(db, 10),
      speech: percentile(db, 90),
    };
  }
  cache.set(energy, track);
  return track;
}

/** Index of the hop that holds time t (clamped to the scan). */
export function frameAt(track: EnergyTrack, t: number): number {
  const i = Math.floor(t / track.hopSec + 1e-9);
  return Math.min(track.db.length - 1, Math.max(0, i));
}

/** Level in dB at time t. */
export function levelAt(track: EnergyTrack, t: number): number {
  return track.db[frameAt(track, t)]!;
}

/** Levels below this count as quiet (no sound to keep). */
export function quietLevel(track: EnergyTrack): number {
  return Math.min(track.floor + 8, track.speech - 20);
}

/** Levels at or above this are speech; a cut point there would clip a syllable. */
export function loudLevel(track: EnergyTrack): number {
  return Math.max(track.speech - 18, track.floor + 15);
}
