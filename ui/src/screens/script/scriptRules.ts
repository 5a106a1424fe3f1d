// The script step's rules: the length of the structure and of what is written.
import { estimateSpeech } from "../../lib/edl/voiceover";
import type { Beat, ScriptLine } from "../../lib/project/types";

/** The structure's total: the sum of the beats' finite lengths. */
export function structureTotal(beats: readonly Beat[]): number {
  return beats.reduce(
    (sum, beat) => sum + (Number.isFinite(beat.durationSec) ? beat.durationSec : 0),
    0,
  );
}

/** The spoken length of the script, or the structure's total when nothing is written. */
export function spokenLength(script: readonly ScriptLine[], beats: readonly Beat[]): number {
  const written = script.filter((line) => line.text.trim() !== "");
  if (written.length === 0) return structureTotal(beats);
  return Math.round(written.reduce((sum, line) => sum + estimateSpeech(line.text), 0));
}
