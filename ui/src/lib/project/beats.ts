// Beat kinds, their tones and colours, and the script lines that follow the beats.
import type { Beat, ScriptLine, Tone } from "./types";

const BEAT_TONES: Record<string, Tone> = {
  hook: "purple",
  point: "blue",
  case: "cyan",
  closer: "red",
  problem: "orange",
  solution: "green",
  result: "blue",
  question: "purple",
  answer: "cyan",
};

/** Avatar colours of the beat kinds in the template cards. */
export const BEAT_KIND_COLORS: Readonly<Record<string, string>> = {
  hook: "#7C3AED",
  point: "#3B82F6",
  case: "#06B6D4",
  closer: "#E11D48",
  problem: "#F59E0B",
  solution: "#10B981",
  result: "#3B82F6",
  question: "#7C3AED",
  answer: "#06B6D4",
};

export function beatTone(kind: string | undefined): Tone {
  return kind !== undefined && Object.hasOwn(BEAT_TONES, kind) ? BEAT_TONES[kind] : "plain";
}

/** Seconds as `m:ss` (whole seconds). */
export function formatMss(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** The beat's label and its place on the script timeline: "HOOK · 0:00–0:04". */
export function scriptTag(label: string, startSec: number, endSec: number): string {
  return `${label} · ${formatMss(startSec)}–${formatMss(endSec)}`;
}

/**
 * One script line per beat, in beat order: existing lines keep their text and extras, tags and
 * tones follow the beats laid end to end. Lines of removed beats are dropped.
 */
export function scriptForBeats(
  beats: readonly Beat[],
  script: readonly ScriptLine[] = [],
): ScriptLine[] {
  const byBeat = new Map(script.map((line) => [line.beatId, line]));
  let at = 0;
  return beats.map((beat) => {
    const start = at;
    at += beat.durationSec;
    const tag = scriptTag(beat.label, start, at);
    const tone = beatTone(beat.kind);
    const line = byBeat.get(beat.id);
    if (!line) return { beatId: beat.id, tag, tone, text: "" };
    return line.tag === tag && line.tone === tone ? line : { ...line, tag, tone };
  });
}
