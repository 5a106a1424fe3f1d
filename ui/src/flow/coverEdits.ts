// The cover panel's edit of a clip, as a typed operation: its cover record (the frame, the lines'
// layout, the files made of it) with a change merged over what it holds now.
import { clipCover, type ClipCover } from "../lib/cover/clipCover";
import type { Clip } from "../lib/project/types";

/** The clip's cover with `change` merged over it. */
export const withCoverChange = (clip: Clip, change: Partial<ClipCover>): Clip => ({
  ...clip,
  cover: { ...clipCover(clip), ...change },
});
