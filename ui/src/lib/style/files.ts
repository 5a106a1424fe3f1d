// Picking files and looking at them: the shell's open dialog (names and paths) or, outside the
// app, a hidden file input (names and browser files); a picked file read as a data URL; a small
// picture of an image; a video's length and poster.
import { brandReadFile } from "../../bridge/fonts";
import { coverFrames } from "../../bridge/covers";
import { openDialog } from "../../bridge/dialog";
import { isInShell } from "../../bridge/start";
import { mediaProbe } from "../../bridge/media";
import { thFiles as T } from "../../i18n/thFiles";

export const IMAGE_EXTENSIONS = ["png", "jpg", "jpeg", "webp", "svg"] as const;
export const FONT_EXTENSIONS = ["ttf", "otf", "woff", "woff2"] as const;
export const VIDEO_EXTENSIONS = ["mp4", "mov", "m4v", "webm", "mkv"] as const;
export const AUDIO_EXTENSIONS = ["mp3", "wav", "m4a", "aac", "ogg", "flac"] as const;

export const THUMBNAIL_SIDE = 320;
export const POSTER_WIDTH = 240;

/** What a pick gives: a path inside the app, a browser file outside it. */
export interface PickedItem {
  name: string;
  path?: string;
  file?: File;
}

/** What a pick asks for: the dialog's title, and the name and extensions of its file filter. */
export interface PickRequest {
  title: string;
  filterName: string;
  extensions: readonly string[];
}

const nameOf = (path: string) => path.split(/[\\/]/).pop() ?? path;

function browserPick(extensions: readonly string[], multiple: boolean): Promise<PickedItem[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = multiple;
    input.accept = extensions.map((e) => `.${e}`).join(",");
    input.style.display = "none";
    const done = (files: File[]) => {
      input.remove();
      resolve(files.map((file) => ({ name: file.name, file })));
    };
    input.addEventListener("change", () => done([...(input.files ?? [])]));
    input.addEventListener("cancel", () => done([]));
    document.body.appendChild(input);
    input.click();
  });
}

async function pick(options: PickRequest, multiple: boolean): Promise<PickedItem[]> {
  if (!isInShell()) return browserPick(options.extensions, multiple);
  const paths = await openDialog({
    title: options.title,
    multiple,
    filters: [{ name: options.filterName, extensions: [...options.extensions] }],
  });
  return (paths ?? []).map((path) => ({ name: nameOf(path), path }));
}

/** One file of the filter's kinds; nothing when the pick was cancelled. */
export async function pickFile(options: PickRequest): Promise<PickedItem | null> {
  return (await pick(options, false))[0] ?? null;
}

/** The files picked at once; none when the pick was cancelled. */
export function pickFiles(options: PickRequest): Promise<PickedItem[]> {
  return pick(options, true);
}

/** A picked item as a data URL: a browser file read here, a path through the app. */
export async function readFileAsDataUrl(item: { file?: Blob; path?: string }): Promise<string> {
  const file = item.file;
  if (file) {
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.onerror = () => reject(new Error(T.readFailed));
      reader.readAsDataURL(file);
    });
  }
  if (!item.path) throw new Error(T.notFound);
  if (!isInShell()) throw new Error(T.appOnly);
  return brandReadFile(item.path);
}

const isSvg = (src: string) =>
  /^data:image\/svg\+xml[;,]/i.test(src) || /\.svg(?:[?#].*)?$/i.test(src);

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () =>
      image.naturalWidth > 0 && image.naturalHeight > 0
        ? resolve(image)
        : reject(new Error(T.badImage));
    image.onerror = () => reject(new Error(T.badImage));
    image.src = src;
  });
}

/** A PNG of the picture with its longest side at most 320 px; an SVG stays as it is. */
export async function imageThumbnail(src: string): Promise<string> {
  if (isSvg(src)) return src;
  const image = await loadImage(src);
  const scale = Math.min(1, THUMBNAIL_SIDE / Math.max(image.naturalWidth, image.naturalHeight));
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(image.naturalWidth * scale));
  canvas.height = Math.max(1, Math.round(image.naturalHeight * scale));
  canvas.getContext("2d")!.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas.toDataURL("image/png");
}

/** Where a video's poster is taken: a second in, or a third of a shorter clip. */
export const posterTime = (durationSec: number): number =>
  durationSec > 0 ? Math.min(1, durationSec / 3) : 0;

/** What the page shows of a picked video or sound before it is used: its length and poster. */
export interface MediaSummary {
  durationSec?: number;
  /** A JPEG data URL 240 px wide, for videos. */
  poster?: string;
}

function once(target: EventTarget, ok: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const clear = () => {
      target.removeEventListener(ok, onOk);
      target.removeEventListener("error", onError);
    };
    const onOk = () => {
      clear();
      resolve();
    };
    const onError = () => {
      clear();
      reject(new Error(T.readFailed));
    };
    target.addEventListener(ok, onOk);
    target.addEventListener("error", onError);
  });
}

async function browserMediaInfo(file: Blob, kind: "video" | "audio"): Promise<MediaSummary> {
  const url = URL.createObjectURL(file);
  const element = document.createElement(kind);
  element.preload = "auto";
  element.muted = true;
  try {
    const loaded = once(element, "loadedmetadata");
    element.src = url;
    await loaded;
    const durationSec = Number.isFinite(element.duration) ? element.duration : undefined;
    const info: MediaSummary = durationSec && durationSec > 0 ? { durationSec } : {};
    if (element instanceof HTMLVideoElement && element.videoWidth > 0) {
      const sought = once(element, "seeked");
      element.currentTime = posterTime(durationSec ?? 0);
      await sought;
      const canvas = document.createElement("canvas");
      canvas.width = POSTER_WIDTH;
      canvas.height = Math.max(
        1,
        Math.round((POSTER_WIDTH * element.videoHeight) / element.videoWidth),
      );
      canvas.getContext("2d")!.drawImage(element, 0, 0, canvas.width, canvas.height);
      info.poster = canvas.toDataURL("image/jpeg", 0.8);
    }
    return info;
  } finally {
    element.removeAttribute("src");
    element.load();
    URL.revokeObjectURL(url);
  }
}

// What the app found of a path, per kind and path, for the page's life.
const pathInfos = new Map<string, Promise<MediaSummary>>();

async function pathMediaInfo(path: string, kind: "video" | "audio"): Promise<MediaSummary> {
  if (!isInShell()) throw new Error(T.appOnly);
  // A file whose length cannot be read may still give its first picture, and the other way round.
  const probed = await mediaProbe(path).catch(() => undefined);
  const seconds = probed?.duration;
  const info: MediaSummary = seconds && seconds > 0 ? { durationSec: seconds } : {};
  if (kind === "video") {
    const frames = await coverFrames(
      [{ path, t: posterTime(info.durationSec ?? 0) }],
      POSTER_WIDTH,
    ).catch(() => []);
    if (frames[0]?.data) info.poster = frames[0].data;
  }
  if (!probed && !info.poster) throw new Error(T.readFailed);
  return info;
}

/** A media file's length and, for a video, its poster: a browser file here, a path by the app. */
export function mediaInfo(
  source: Blob | string,
  kind: "video" | "audio" = "video",
): Promise<MediaSummary> {
  if (typeof source !== "string") return browserMediaInfo(source, kind);
  const key = `${kind}:${source}`;
  let known = pathInfos.get(key);
  if (!known) {
    known = pathMediaInfo(source, kind);
    // A failed look is not kept: the file may be there next time.
    known.catch(() => pathInfos.delete(key));
    pathInfos.set(key, known);
  }
  return known;
}
