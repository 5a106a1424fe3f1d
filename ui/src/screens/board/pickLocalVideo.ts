// A video file of the creator's for a picture slot, chosen through the native dialog.
import { isInShell, openDialog, pageError } from "../../bridge";
import { mediaProbe, type MediaInfo } from "../../bridge/media";
import { thPicker as T } from "../../i18n/thPicker";

export const LOCAL_VIDEO_EXTENSIONS = ["mp4", "mov", "m4v", "mkv", "webm", "avi"];

/** A video file of the creator's through the native dialog, probed; null when cancelled. */
export async function pickLocalVideo(): Promise<{ path: string; probe: MediaInfo } | null> {
  if (!isInShell()) throw pageError("browser", T.localShellOnly);
  const picked = await openDialog({
    title: T.localTitle,
    filters: [{ name: T.localFilter, extensions: LOCAL_VIDEO_EXTENSIONS }],
  });
  const path = picked?.[0];
  if (!path) return null;
  const probe = await mediaProbe(path);
  if (!probe.hasVideo) throw pageError("bad_media", T.noVideo);
  return { path, probe };
}
