// Small facts the storyboard shows about b-roll: the time a matte will take and the scene tags.
import type { TextTag } from "../project/types";

const MATTE_FPS = 30;

/** Seconds the speaker cut-out takes for a stretch, on a graphics card and on the processor. */
export function matteTimeEstimate(seconds: number): { gpuSec: number; cpuSec: number } {
  const frames = Math.max(0, seconds) * MATTE_FPS;
  return { gpuSec: Math.ceil(frames / 20 + 0.4), cpuSec: Math.ceil(frames / 6) };
}

/** m:ss of a time in seconds. */
export function clockText(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

export interface SceneBrollSlotFact {
  /** Start of the slot on the clip's output timeline. */
  atSec: number;
  filled: boolean;
  matte?: boolean;
  /** A slot the creator removed shows the speaker and gets no tag. */
  skip?: boolean;
}

/** "B-roll m:ss ✓" per filled slot, "… ยังไม่ได้เลือก" per empty one, and "Matte" once. */
export function sceneBrollTags(slots: readonly SceneBrollSlotFact[]): TextTag[] {
  const tags: TextTag[] = [];
  let matte = false;
  for (const slot of [...slots].sort((a, b) => a.atSec - b.atSec)) {
    if (slot.skip) continue;
    const at = clockText(slot.atSec);
    if (slot.filled) {
      tags.push({ text: `B-roll ${at} ✓`, tone: "cyan" });
      matte ||= slot.matte === true;
    } else {
      tags.push({ text: `B-roll ${at} ยังไม่ได้เลือก`, tone: "orange" });
    }
  }
  if (matte) tags.push({ text: "Matte", tone: "green" });
  return tags;
}
