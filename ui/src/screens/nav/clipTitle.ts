// A clip as the project's clip list names it, and which jobs work on it.
import type { Clip } from "../../lib/project/types";
import { ellipsize } from "../../lib/thai/graphemes";

const LONGEST = 18;
const CUT_TO = 16;

/** The title (over 18 characters cut to 16 and "…"), " · " and the clip's sizes. */
export function clipNavTitle(clip: Pick<Clip, "title" | "ratios">): string {
  const title = ellipsize(clip.title, LONGEST, CUT_TO);
  return clip.ratios.length > 0 ? `${title} · ${clip.ratios.join(" + ")}` : title;
}

/** A job's target names its clip alone or the clip and a part (`<clip>:<ratio>`, `<clip>:<scene>`). */
export function jobOfClip(target: string | undefined, clipId: string): boolean {
  return target === clipId || (target?.startsWith(`${clipId}:`) ?? false);
}
