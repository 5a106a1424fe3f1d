// Frames of footage as small pictures (the story step's shot tiles): `cover_frames` grabs them
// in parallel and answers one entry per asked frame, a JPEG data URL or the reason it failed.
import type { FrameResult, SavedFile } from "./commands.gen";
import { invoke, invokeText } from "./invoke";
import { checkReply, z } from "./reply";

/** A frame to grab: a file and a time in it. */
export interface FrameAsk {
  path: string;
  t: number;
}

/** A grabbed frame: a JPEG data URL, or the reason it failed. */
export type FrameReply = FrameResult;

// Pictures only: a data URL of an image, never something the page would load from elsewhere.
const imageSchema = z.string().check(z.startsWith("data:image/"));

/** The frames, in the order asked, at `width` pixels wide. */
export function coverFrames(items: readonly FrameAsk[], width = 200): Promise<FrameReply[]> {
  return invoke("cover_frames", { items, width }).then((frames) => {
    for (const frame of frames) {
      if (frame.data !== undefined) checkReply("cover_frames", imageSchema, frame.data);
    }
    return frames;
  });
}

/** A file the back end wrote: where it is and how many bytes it holds. */
export type CoverFile = SavedFile;

/** One full-size frame of `path` at `t` seconds, its longer side at most `maxSide` pixels. */
export function coverFrame(path: string, t: number, maxSide = 1920): Promise<string> {
  return invoke("cover_frame", { path, t, maxSide }).then((image) =>
    checkReply("cover_frame", imageSchema, image),
  );
}

/** Writes a cover picture (an image data URL) to `relPath` inside the project folder. */
export function coverSave(
  projectDir: string,
  relPath: string,
  dataUrl: string,
): Promise<CoverFile> {
  return invokeText("cover_save", { projectDir, relPath, dataUrl });
}

export interface CoverBake {
  projectDir: string;
  /** The render the still goes in front of. */
  video: string;
  /** The cover picture shown as the first frames. */
  cover: string;
  seconds: number;
  width: number;
  height: number;
  /** Where the new MP4 goes, inside the project folder. */
  outRel: string;
}

/** A copy of a render whose first `seconds` show the cover picture. */
export function coverBake(request: CoverBake): Promise<CoverFile> {
  return invoke("cover_bake", { ...request });
}

/** Shows a cover file of the project in the system's file manager. */
export async function coverReveal(projectDir: string, path: string): Promise<void> {
  await invokeText("cover_reveal", { projectDir, path });
}
