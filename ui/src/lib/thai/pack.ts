// Transcripts written compactly for AI prompts, and the silences of a transcript.

import { endingMark } from "./endings";
import type { Phrase, PhraseEnding, Silence, Word } from "./types";
import { isTimedWord } from "./words";

/** Float slack so that 1.4 − 1.0 counts as 0.4. */
const EPS = 1e-9;

export interface PackClip {
  title: string;
  durationSec: number;
  /** The clip's phrases in time order. */
  phrases: readonly Phrase[];
  /** Endings by phrase id (open and weak phrases get their mark). */
  endings?: ReadonlyMap<string, PhraseEnding>;
  /** Notes for the AI by phrase id. */
  notes?: Readonly<Record<string, string>>;
  /** Speaker label by phrase; the phrase's `speakerId` when absent. */
  speaker?: (p: Phrase) => string | undefined;
}

/** Seconds with two decimals, padded to six characters: 12.5 → "012.50". */
export function formatPackTime(sec: number): string {
  return (Number.isFinite(sec) ? Math.max(0, sec) : 0).toFixed(2).padStart(6, "0");
}

function oneLine(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

/**
 * One block per clip: "## <title> (<seconds>s, <n> phrases)", then one line per phrase
 * "[<id> <start>-<end> <speaker>] <text>" with its open/weak mark and an indented "↳ <note>";
 * "(no speech)" for a clip without phrases. Blocks are separated by a blank line.
 */
export function packTranscripts(clips: readonly PackClip[]): string {
  return clips
    .map((clip) => {
      const head = `## ${oneLine(clip.title)} (${clip.durationSec.toFixed(1)}s, ${clip.phrases.length} phrases)`;
      if (clip.phrases.length === 0) return `${head}\n(no speech)`;
      const lines = [head];
      for (const p of clip.phrases) {
        const who = clip.speaker ? clip.speaker(p) : p.speakerId;
        const mark = endingMark(clip.endings?.get(p.id) ?? "complete");
        lines.push(
          `[${p.id} ${formatPackTime(p.start)}-${formatPackTime(p.end)}${who ? ` ${who}` : ""}] ${oneLine(p.text)}${mark}`,
        );
        const note = clip.notes?.[p.id];
        if (note) lines.push(`  ↳ ${oneLine(note)}`);
      }
      return lines.join("\n");
    })
    .join("\n\n");
}

/**
 * Gaps of at least `minSec` between timed words, with the lead-in from 0 and the tail up to
 * `durationSec`; each names the index of the word before it (-1 for the lead-in).
 */
export function findSilences(words: readonly Word[], durationSec: number, minSec = 0.4): Silence[] {
  const out: Silence[] = [];
  let prevEnd = 0;
  let prevIndex = -1;
  for (let i = 0; i < words.length; i++) {
    const w = words[i]!;
    if (!isTimedWord(w)) continue;
    if (w.start - prevEnd >= minSec - EPS)
      out.push({ start: prevEnd, end: w.start, afterWord: prevIndex });
    prevEnd = Math.max(prevEnd, w.end);
    prevIndex = i;
  }
  if (Number.isFinite(durationSec) && durationSec - prevEnd >= minSec - EPS) {
    out.push({ start: prevEnd, end: durationSec, afterWord: prevIndex });
  }
  return out;
}
