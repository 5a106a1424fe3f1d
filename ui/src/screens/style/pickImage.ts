// Picking a file for a style control: the page's file helpers (the shell's dialog, or outside the
// app the browser's own picker, whose file is read as a data URL: it has no path the back end
// could use), and keeping a picture for a channel.
import { useEffect, useState } from "react";
import { brandkitImport } from "../../bridge/brandkit";
import { assetPreview } from "../brandkit/preview";
import { pickFile as pickItem, readFileAsDataUrl } from "../../lib/style/files";

export interface PickedFile {
  file: string;
  path?: string;
  src?: string;
}

/** A file of one of the extensions; null when cancelled; throws `badExtension` for another type. */
export async function pickFile(
  title: string,
  filter: { name: string; extensions: readonly string[] },
  badExtension: string,
): Promise<PickedFile | null> {
  const item = await pickItem({ title, filterName: filter.name, extensions: filter.extensions });
  if (!item) return null;
  const ext = item.name.split(".").pop()?.toLowerCase() ?? "";
  if (!filter.extensions.includes(ext)) throw new Error(badExtension);
  if (item.path) return { file: item.name, path: item.path };
  return { file: item.name, src: await readFileAsDataUrl(item) };
}

/**
 * A picked picture as the channel keeps it: a file of the shell is copied into the channel's
 * brand-kit folder, as the kit's own logos are, since the page can load nothing from the user's
 * folders and the original may move; a browser file stays its data URL. Every place that takes
 * a picture for a channel stores it through here.
 */
export async function keepChannelPicture(
  channelId: string | undefined,
  picked: PickedFile,
  copy: typeof brandkitImport = brandkitImport,
): Promise<PickedFile> {
  if (!picked.path) return picked;
  if (!channelId) throw new Error("no channel to keep the picture in");
  const kept = await copy(channelId, picked.path);
  return { file: kept.fileName, path: kept.path };
}

/**
 * A channel's picture as an `<img>` shows it: its data URL, else its kept file read back by the
 * brand-file reader (the page loads nothing else from the channel's folder). `missing` once a
 * file it names cannot be read.
 */
export function useChannelPicture(picture: { path?: string; src?: string } | undefined): {
  url?: string;
  missing: boolean;
} {
  const path = picture?.path;
  const src = picture?.src;
  const [read, setRead] = useState<{ path: string; url: string | undefined }>();
  useEffect(() => {
    if (src || !path) return;
    let live = true;
    void assetPreview({ path }).then((url) => live && setRead({ path, url }));
    return () => {
      live = false;
    };
  }, [path, src]);
  if (src) return { url: src, missing: false };
  if (!path || read?.path !== path) return { missing: false };
  return read.url ? { url: read.url, missing: false } : { missing: true };
}
