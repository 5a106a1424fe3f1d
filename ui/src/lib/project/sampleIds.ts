// The sample's ids, and what a loaded sample project lacks: all the page's start asks of the
// sample. Its content (./sample.ts) loads only when the store seeds or fills in the sample.
import type { Project } from "./types";

export const SAMPLE_CHANNEL_ID = "sample-cafe";
export const SAMPLE_PROJECT_ID = "sample-cafe-project";
export const SAMPLE_CLIP_ID = "sample-cafe-clip";
export const SAMPLE_STORY_ID = "sample-story";
/** The sample channel's built-in description: while it still carries it, the channel is untouched. */
export const SAMPLE_CHANNEL_ABOUT = "ร้านกาแฟเล็ก ๆ ในซอย คั่วเมล็ดเอง ชงทีละแก้ว เล่าเรื่องกาแฟแบบเป็นกันเอง";

/** Where the sample clip stands in the sample project and whether it lacks its voice-over or render. */
export interface SampleGaps {
  index: number;
  voiceover: boolean;
  render: boolean;
}

/** What the sample project's clip lacks; null for any other project or a complete sample. */
export function sampleGaps(project: Project): SampleGaps | null {
  if (project.id !== SAMPLE_PROJECT_ID) return null;
  const index = project.clips.findIndex((clip) => clip.id === SAMPLE_CLIP_ID);
  if (index < 0) return null;
  const clip = project.clips[index];
  const render = clip.renders?.["9:16"];
  const hasRender = typeof render === "object" && render !== null && Object.keys(render).length > 0;
  if (clip.voiceover && hasRender) return null;
  return { index, voiceover: !clip.voiceover, render: !hasRender };
}
