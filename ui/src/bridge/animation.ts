// Animations: scene pages rendered to video in the back end's sandboxed browser (with progress on
// the page's job), their stored pages read back, reference pictures brought into the project,
// stills of a render, the channel's mascot and owner pictures, style files and the renderer's
// readiness. The page's own font files are read here too, to embed them in a scene page.
import type {
  AnimationRenderResult,
  AnimationStatus,
  CutoutReply,
  MascotPictureReply,
  ReferenceImport,
  RenderParams,
} from "./commands.gen";
import { isErrorRecord } from "./errors";
import { invoke, invokeText } from "./invoke";
import { onJobProgress, type ProgressEvent } from "./jobs";

export { brandReadFile } from "./fonts";

/** A rendered scene page: the video, the stored page beside it, and the key it was made under. */
export type AnimationVideo = AnimationRenderResult & { key: string };

/**
 * Renders a page to video under `jobId` (progress reported to `onProgress`); a page that reports
 * script errors rejects with `page_error`, its messages one per line in `detail`.
 */
export async function renderAnimation(
  projectDir: string,
  request: RenderParams,
  jobId: string,
  onProgress?: (progress: ProgressEvent) => void,
): Promise<AnimationVideo> {
  const unlisten = onProgress ? onJobProgress(jobId, onProgress) : undefined;
  try {
    const reply = await invoke("animation_render", { projectDir, request, jobId });
    return { ...reply, key: request.key };
  } finally {
    unlisten?.();
  }
}

/** The page's script errors of a failed render (empty for any other failure). */
export function pageErrorsOf(error: unknown): string[] {
  if (!isErrorRecord(error) || error.code !== "page_error") return [];
  const detail = (error as { detail?: unknown }).detail;
  if (typeof detail !== "string") return [];
  return detail.split("\n").filter((line) => line.trim() !== "");
}

/**
 * Cuts the owner out of a photo on this machine, with progress on `jobId` (reported to
 * `onProgress`); a failed cut-out still answers the stored photo, with the reason in `error`.
 */
export async function cutoutCreatorPhoto(
  channelId: string,
  src: string,
  jobId: string,
  onProgress?: (progress: ProgressEvent) => void,
): Promise<CutoutReply> {
  const unlisten = onProgress ? onJobProgress(jobId, onProgress) : undefined;
  try {
    return await invoke("animation_cutout_photo", { channelId, src, jobId });
  } finally {
    unlisten?.();
  }
}

/** Stores a mascot pose picture in the channel's folder (its background removed with `clear`). */
export function mascotPicture(
  channelId: string,
  src: string,
  clear: boolean,
): Promise<MascotPictureReply> {
  return invoke("animation_mascot_picture", { channelId, src, clear });
}

/** The stored fragment of a rendered animation (`animations/<key>.html`). */
export function readAnimationSource(projectDir: string, relPath: string): Promise<string> {
  return invoke("animation_read_source", { projectDir, relPath });
}

/** A reference picture copied into the project as a JPEG; its project-relative path. */
export function importReferenceImage(projectDir: string, src: string): Promise<ReferenceImport> {
  return invoke("animation_import_reference", { projectDir, src });
}

/** Stills of a rendered animation at the given seconds (at most four), as picture paths. */
export function animationSnapshots(
  projectDir: string,
  relPath: string,
  times: readonly number[],
): Promise<string[]> {
  return invoke("animation_snapshots", { projectDir, relPath, times });
}

/** Whether a browser and ffmpeg are there to render with. */
export function animationStatus(): Promise<AnimationStatus> {
  return invoke("animation_status");
}

/** Writes a style file to a path a save dialog gave. */
export async function animationStyleExport(path: string, text: string): Promise<void> {
  await invokeText("animation_style_export", { path, text });
}

/** The text of a style file the user picked. */
export function animationStyleImport(path: string): Promise<string> {
  return invokeText("animation_style_import", { path });
}

function blobDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(blob);
  });
}

/** One of the page's own WOFF2 font files (same origin only) as a data URL. */
export async function pageFontDataUrl(url: string): Promise<string> {
  const target = new URL(url, document.baseURI);
  if (target.origin !== new URL(document.baseURI).origin || !/\.woff2$/i.test(target.pathname)) {
    throw new Error(`not a font of the page: ${url}`);
  }
  const response = await fetch(target.href);
  if (!response.ok) throw new Error(`font ${target.pathname}: ${response.status}`);
  const data = await blobDataUrl(await response.blob());
  return data.replace(/^data:[^;,]*/, "data:font/woff2");
}
