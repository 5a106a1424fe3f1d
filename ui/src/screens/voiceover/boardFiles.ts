// The creator's files and pictures for the voice-over board: files through the shell's dialog,
// each probed, and the picture on the clipboard.
import { isInShell } from "../../bridge";
import { openDialog } from "../../bridge/dialog";
import { pageError } from "../../bridge/errors";
import { mediaProbe } from "../../bridge/media";
import type { ProbedFile } from "../../flow/voiceover";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { IMAGE_EXTENSIONS } from "../../lib/visuals/sources";

const VIDEO_EXTENSIONS = ["mp4", "mov", "m4v", "mkv", "webm"];

/** Files of the creator's through the native dialog, each probed; none when cancelled. */
export async function pickFiles(
  title: string,
  options: { multiple: boolean; images: boolean },
): Promise<ProbedFile[]> {
  if (!isInShell()) throw pageError("browser", T.picture.shellOnly);
  const extensions = [...(options.images ? IMAGE_EXTENSIONS : []), ...VIDEO_EXTENSIONS];
  const paths = await openDialog({
    title,
    multiple: options.multiple,
    filters: [{ name: T.picture.ownFilter, extensions }],
  });
  const out = [];
  for (const path of paths ?? []) {
    const probe = await mediaProbe(path);
    out.push({ path, probe });
  }
  return out;
}

/** The picture of the clipboard, read on request; none without one (or without the right). */
export async function clipboardImage(): Promise<Blob | null> {
  try {
    for (const item of await navigator.clipboard.read()) {
      const type = item.types.find((t) => t.startsWith("image/"));
      if (type) return await item.getType(type);
    }
  } catch {
    // A clipboard the page may not read holds nothing it can use.
  }
  return null;
}
