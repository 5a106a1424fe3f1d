// Pictures of the cast: picking one (the shell's dialog, or the browser's picker outside the
// app), storing it for the channel, and showing a stored one. A stored picture is read through
// the brand-file reader (the channel's kit folder), the way the scene pages get it.
import { useEffect, useState } from "react";
import { brandReadFile } from "../../bridge";
import { mascotPicture } from "../../bridge/animation";
import { thAnimTheme } from "../../i18n/thAnimTheme";
import type { PicturePath } from "../../lib/animation/cast";
import { pickFile, type PickedFile } from "../style/pickImage";

const T = thAnimTheme.cast;

export const MASCOT_EXTENSIONS = ["png", "jpg", "webp", "svg"] as const;
export const PHOTO_EXTENSIONS = ["png", "jpg", "jpeg", "webp"] as const;

export function pickMascotPicture(title: string): Promise<PickedFile | null> {
  return pickFile(title, { name: T.pictureFilter, extensions: MASCOT_EXTENSIONS }, T.badPicture);
}

export function pickPhoto(title: string): Promise<PickedFile | null> {
  return pickFile(title, { name: T.pictureFilter, extensions: PHOTO_EXTENSIONS }, T.badPhoto);
}

/**
 * A picked picture stored for a mascot pose: in the app copied into the channel's folder (marked
 * when it has a background of its own); outside it kept as its data URL, taken as see-through.
 */
export async function storeMascotPicture(
  channelId: string,
  picked: PickedFile,
): Promise<PicturePath> {
  if (!picked.path) return { src: picked.src! };
  const stored = await mascotPicture(channelId, picked.path, false);
  return stored.transparent ? { path: stored.path } : { path: stored.path, opaque: true };
}

const shown = new Map<string, Promise<string | undefined>>();

function readShown(path: string): Promise<string | undefined> {
  let work = shown.get(path);
  if (!work) {
    work = brandReadFile(path).catch(() => undefined);
    shown.set(path, work);
    void work.then((url) => url === undefined && shown.delete(path));
  }
  return work;
}

/** The picture as something an `<img>` shows; nothing while it loads or when it is gone. */
export function usePicture(picture: PicturePath | undefined): string | undefined {
  const path = picture?.path;
  const src = picture?.src;
  const [url, setUrl] = useState<{ path: string; url: string | undefined }>();
  useEffect(() => {
    if (!path) return;
    let live = true;
    void readShown(path).then((read) => live && setUrl({ path, url: read }));
    return () => {
      live = false;
    };
  }, [path]);
  if (path) return url?.path === path ? url.url : undefined;
  return src;
}
