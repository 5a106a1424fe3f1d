// The sample's ids, and what a loaded sample project lacks: all the page's start asks of the
// sample. Its content (./sample.ts) loads only when the store seeds or fills in the sample.
import type { Project } from "./types";

export const SAMPLE_CHANNEL_ID = "sample-cafe";
export const SAMPLE_PROJECT_ID = "sample-cafe-project";
export const SAMPLE_CLIP_ID = "sample-cafe-clip";
export const SAMPLE_STORY_ID = "sample-story";
/** The sample channel's built-in description: while it still carries it, the channel is untouched. */
export const SAMPLE_CHANNEL_ABOUT = "ร้านกาแฟเล็ก ๆ ในซอย คั่วเมล็ดเอง ชงทีละแก้ว เล่าเรื่องกาแฟแบบเป็นกันเอง";

// Only an absolute path names a file on disk; the sample's built-in data names its pictures under
// a relative `sample/` path until the download puts them there.
const LOCAL_FILE = /^(\/|[A-Za-z]:[\\/]|\\\\)/;
export const onDisk = (path: unknown): boolean => typeof path === "string" && LOCAL_FILE.test(path);

/**
 * Where the sample clip stands in the sample project, whether it lacks its voice-over, and
 * whether its 9:16 render names no file on disk (the stand-in an older sample carried for a
 * video the page never held): the sample shows a render only once the download has put it there.
 */
export interface SampleGaps {
  index: number;
  voiceover: boolean;
  standInRender: boolean;
}

/** What the sample project's clip lacks or wrongly holds; null for any other project or a sound sample. */
export function sampleGaps(project: Project): SampleGaps | null {
  if (project.id !== SAMPLE_PROJECT_ID) return null;
  const index = project.clips.findIndex((clip) => clip.id === SAMPLE_CLIP_ID);
  if (index < 0) return null;
  const clip = project.clips[index];
  const render = clip.renders?.["9:16"];
  const standInRender = render !== undefined && !onDisk(render?.outPath);
  if (clip.voiceover && !standInRender) return null;
  return { index, voiceover: !clip.voiceover, standInRender };
}
