// Frames of footage as small pictures (the story step's shot tiles): `cover_frames` grabs them
// in parallel and answers one entry per asked frame, a JPEG data URL or the reason it failed.
import { invoke } from "./invoke";
import { checked, z } from "./reply";

/** A frame to grab: a file and a time in it. */
export interface FrameAsk {
  path: string;
  t: number;
}

export interface FrameReply {
  t: number;
  data?: string;
  error?: string;
}

// Pictures only: a data URL of an image, never something the page would load from elsewhere.
const frameSchema = z.object({
  t: z.number(),
  data: z.optional(z.string().check(z.startsWith("data:image/"))),
  error: z.optional(z.string()),
});
const framesSchema = z.array(frameSchema);

/** The frames, in the order asked, at `width` pixels wide. */
export function coverFrames(items: readonly FrameAsk[], width = 200): Promise<FrameReply[]> {
  return invoke("cover_frames", { items, width }).then(checked("cover_frames", framesSchema));
}
