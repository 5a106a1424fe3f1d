// The word editor's rules without React: the texts of the AI's look at context words and how
// long a set of word cuts runs in its sources.
import type { ManualCut, PlanSpeech } from "../../lib/cut/types";

export const AI_LOOK = {
  button: (n: number) => `AI ดู แบบ/คือ ${n}`,
  aria: (n: number) => `ให้ AI ดูคำอย่าง แบบ / คือ (${n} จุด)`,
  reading: "AI กำลังอ่าน…",
};

/** Seconds of source the cuts remove, first word's start to last word's end (unknown ones 0). */
export function cutsSec(
  cuts: readonly ManualCut[],
  transcripts: PlanSpeech["transcripts"],
): number {
  return cuts.reduce((sum, c) => {
    const ws = transcripts[c.sourceId]?.words ?? [];
    const a = ws[c.firstWord];
    const b = ws[c.lastWord];
    return sum + (a && b ? Math.max(0, b.end - a.start) : 0);
  }, 0);
}
