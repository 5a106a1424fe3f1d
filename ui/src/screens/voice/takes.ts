// The arithmetic of the voice clone's takes: how loud a take is and what is wrong with it, whether
// the takes together are long enough, the recorder's media type and the file extension it gives,
// the level meter's reading, and what a take needs of a recorder (the web view's or the page's).
import { cutToLimit } from "../../lib/thai/graphemes";

export type TakeIssue = "no-speech" | "quiet" | "clipping" | "silence";
export type LengthVerdict = "short" | "long" | "ok";
export type TakeExt = "webm" | "ogg" | "m4a" | "wav";

/** What a take needs of a running recorder; the web view's MediaRecorder is one. */
export interface TakeRecorder {
  readonly state: RecordingState;
  readonly mimeType: string;
  onstop: ((event: Event) => void) | null;
  start(timeslice?: number): void;
  stop(): void;
}

/** The page's own recorder, which hands over the whole file when it stops. */
export interface PageTakeRecorder extends TakeRecorder {
  ondataavailable: ((event: { data: Blob }) => void) | null;
}

export interface LevelAnalysis {
  durationSec: number;
  /** The largest absolute sample. */
  peak: number;
  /** The level in dB of the windows that count as speech (-Infinity without any). */
  speechDb: number;
  /** The share of samples at or above 0.99 in magnitude. */
  clippedRatio: number;
  /** The longest run of windows that are not speech, in seconds. */
  longestSilenceSec: number;
  /** The share of windows that are speech. */
  speechRatio: number;
}

/** The takes together: at least one minute, at most three. */
export const MIN_TOTAL_SEC = 60;
export const MAX_TOTAL_SEC = 180;

const WINDOW_SEC = 0.05;
/** A window is speech when its RMS level is above this. */
const SPEECH_DBFS = -45;
const CLIP_LEVEL = 0.99;

const dB = (power: number) => (power > 0 ? 10 * Math.log10(power) : -Infinity);

/** The level analysis of a take's first channel. */
export function analyseLevels(samples: Float32Array, sampleRate: number): LevelAnalysis {
  const size = Math.max(1, Math.round(sampleRate * WINDOW_SEC));
  let peak = 0;
  let clipped = 0;
  let windows = 0;
  let speechWindows = 0;
  let speechPower = 0;
  let speechSamples = 0;
  let silentRun = 0;
  let longestSilent = 0;
  for (let start = 0; start < samples.length; start += size) {
    const end = Math.min(samples.length, start + size);
    let sum = 0;
    for (let i = start; i < end; i++) {
      const value = samples[i]!;
      const magnitude = Math.abs(value);
      if (magnitude > peak) peak = magnitude;
      if (magnitude >= CLIP_LEVEL) clipped += 1;
      sum += value * value;
    }
    windows += 1;
    const length = end - start;
    if (dB(sum / length) > SPEECH_DBFS) {
      speechWindows += 1;
      speechPower += sum;
      speechSamples += length;
      silentRun = 0;
    } else {
      silentRun += length;
      if (silentRun > longestSilent) longestSilent = silentRun;
    }
  }
  return {
    durationSec: samples.length / sampleRate,
    peak,
    speechDb: speechSamples > 0 ? dB(speechPower / speechSamples) : -Infinity,
    clippedRatio: samples.length > 0 ? clipped / samples.length : 0,
    longestSilenceSec: longestSilent / sampleRate,
    speechRatio: windows > 0 ? speechWindows / windows : 0,
  };
}

/** What is wrong with a take; a take with no speech has that issue only. */
export function takeIssues(levels: LevelAnalysis): TakeIssue[] {
  if (levels.speechRatio < 0.05 || levels.speechDb === -Infinity) return ["no-speech"];
  const issues: TakeIssue[] = [];
  if (levels.speechDb < -32 || levels.peak < 0.08) issues.push("quiet");
  if (levels.clippedRatio > 0.001) issues.push("clipping");
  if (levels.longestSilenceSec > 4) issues.push("silence");
  return issues;
}

export function lengthVerdict(totalSec: number): LengthVerdict {
  if (totalSec < MIN_TOTAL_SEC) return "short";
  if (totalSec > MAX_TOTAL_SEC) return "long";
  return "ok";
}

/** "Next" is offered once recording is over and the takes fill the window. */
export function canGoOn(totalSec: number, recording: boolean): boolean {
  return !recording && lengthVerdict(totalSec) === "ok";
}

/** The recorder's types, best first; none supported leaves the recorder's own default. */
export const RECORDER_TYPES = [
  "audio/webm;codecs=opus",
  "audio/webm",
  "audio/mp4",
  "audio/ogg;codecs=opus",
] as const;

export function recorderType(isSupported: (type: string) => boolean): string | undefined {
  return RECORDER_TYPES.find((type) => {
    try {
      return isSupported(type);
    } catch {
      return false;
    }
  });
}

/** The file extension of a recording's media type (webm when it names none we know). */
export function takeExtension(mimeType: string): TakeExt {
  const type = mimeType.toLowerCase();
  if (type.includes("webm")) return "webm";
  if (type.includes("ogg")) return "ogg";
  if (type.includes("mp4") || type.includes("aac") || type.includes("m4a")) return "m4a";
  if (type.includes("wav")) return "wav";
  return "webm";
}

/** "m:ss", whole seconds. */
export function minSec(sec: number): string {
  const whole = Math.max(0, Math.floor(sec + 1e-6));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** The meter's reading: the peak deviation of time-domain bytes from 128, 0 to 100. */
export function meterPercent(bytes: ArrayLike<number>): number {
  let deviation = 0;
  for (let i = 0; i < bytes.length; i++) {
    const d = Math.abs(bytes[i]! - 128);
    if (d > deviation) deviation = d;
  }
  return Math.min(100, (deviation / 128) * 100);
}

/** Above this the meter is marked hot. */
export const METER_HOT = 95;

/** The proposed voice name: the account's, cut to 60 characters, else the generic one. */
export function proposedName(
  account: string | null | undefined,
  nameOf: (name: string) => string,
  fallback: string,
): string {
  const name = account?.trim();
  return name ? cutToLimit(nameOf(name), 60) : fallback;
}
