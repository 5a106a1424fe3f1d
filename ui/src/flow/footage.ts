// Footage import and upkeep: files and links become footage items (one per media hash), a moved
// source is linked again, and an item no clip uses can be removed with what was built on it.
import type { RunningJob } from "../bridge/commands.gen";
import { openDialog } from "../bridge/dialog";
import { normalizeError, pageError } from "../bridge/errors";
import { linkImportFetch } from "../bridge/linkImport";
import { mediaAllowProject } from "../bridge/assets";
import { mediaCheckSources, mediaImport, mediaRelink } from "../bridge/mediaSources";
import type { SourceEntry } from "../bridge/media";
import { thFlow } from "../i18n/thFlow";
import { linkSourceLabel } from "../lib/dub/link";
import { addFootage, highestFootageNo } from "../lib/project/ids";
import type { FootageItem, Project } from "../lib/project/types";
import { type JobBoard, runJob } from "./board";
import { changeProject, type FlowHost, latestProject, projectFolder } from "./host";
import type { TranscriptionQueue } from "./transcription";
import { runningJobs } from "./backendJobs";
import { resumeRenders } from "./resume";
import { resumeVoices } from "./resumeVoice";

const t = thFlow.import;

export const PICTURE_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif"] as const;
export const FOOTAGE_EXTENSIONS = [
  "mp4",
  "mov",
  "m4v",
  "mkv",
  "avi",
  "webm",
  "mts",
  "mp3",
  "wav",
  "m4a",
  "aac",
  "flac",
  ...PICTURE_EXTENSIONS,
] as const;

const FOOTAGE_FILTER = [{ name: t.filterName, extensions: [...FOOTAGE_EXTENSIONS] }];

export const baseName = (path: string): string => path.split(/[\\/]/).pop() || path;

const extensionOf = (path: string): string => {
  const name = baseName(path);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
};

export const isPicturePath = (path: string): boolean =>
  (PICTURE_EXTENSIONS as readonly string[]).includes(extensionOf(path));

const clock = (sec: number): string => {
  const whole = Math.max(0, Math.round(sec));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
};

/** The media facts a footage item keeps of its imported source. */
export function footageMedia(entry: SourceEntry): FootageItem["media"] {
  const info = entry.info;
  const media: FootageItem["media"] = {
    path: entry.path,
    hash: entry.hash,
    width: info.width,
    height: info.height,
    durationSec: info.duration,
    hasAudio: info.hasAudio,
    fps: Math.round(info.fps * 1000) / 1000,
    size: info.size,
    filmstrip: entry.filmstrip,
  };
  if (entry.poster) media.poster = entry.poster;
  return media;
}

/** A new footage item for an imported source, named after the file the user picked. */
export function footageItemFrom(entry: SourceEntry, pickedPath: string): Omit<FootageItem, "id"> {
  const f = thFlow.footage;
  const base = {
    name: baseName(pickedPath),
    duration: clock(entry.info.duration),
    media: footageMedia(entry),
    sourceState: "ok" as const,
  };
  if (entry.transcribed) {
    return {
      ...base,
      transcriptStatus: "done",
      note: f.transcribed,
      beatTag: { text: f.transcribed, tone: "green" },
    };
  }
  if (entry.info.hasAudio) {
    return {
      ...base,
      transcriptStatus: "queued",
      note: f.waiting,
      beatTag: { text: f.waiting, tone: "cyan" },
    };
  }
  const picture = isPicturePath(pickedPath);
  return {
    ...base,
    transcriptStatus: "no-audio",
    note: picture ? f.picture : f.silent,
    beatTag: { text: picture ? f.pictureTag : f.silentTag, tone: "plain" },
  };
}

/** Forwards a back-end job's progress events to the board while `body` runs. */
async function withProgress<T>(board: JobBoard, jobId: string, body: () => Promise<T>) {
  const following = board.follow(jobId, (progress) =>
    board.progress(jobId, { phase: progress.phase, pct: progress.pct, message: progress.message }),
  );
  try {
    return await body();
  } finally {
    following.stop();
  }
}

export interface FootageOperations {
  /** Prepares the project's sources and starts its transcription queue (once per session). */
  openProject(projectId: string): Promise<void>;
  importPaths(projectId: string, paths: readonly string[]): Promise<void>;
  pickAndImport(projectId: string): Promise<void>;
  /** Downloads the clip of a link and imports it; whether the download came through. */
  importLink(projectId: string, url: string): Promise<boolean>;
  relink(projectId: string, itemId: string): Promise<void>;
  removeFootage(projectId: string, itemId: string): Promise<FootageRemoval>;
}

export type FootageRemoval = { ok: true } | { ok: false; use: { clips: string[] } };

export function createFootageOperations(
  host: FlowHost,
  queue: TranscriptionQueue,
): FootageOperations {
  const { board } = host;

  async function importPaths(projectId: string, paths: readonly string[]): Promise<void> {
    if (paths.length === 0) return;
    latestProject(host, projectId);
    const n = paths.length;
    const jobId = board.start({ kind: "import", projectId, label: t.label(n), phase: "probe" });
    await runJob(board, jobId, async () => {
      const dir = await projectFolder(host, projectId);
      const results = await withProgress(board, jobId, () => mediaImport(dir, paths, jobId));
      board.throwIfCancelled(jobId);
      const project = latestProject(host, projectId);
      const known = new Set(project.footage.map((item) => item.media?.hash).filter(Boolean));
      const fresh: Omit<FootageItem, "id">[] = [];
      results.forEach((result, index) => {
        if (!result.ok || !result.media || known.has(result.media.hash)) return;
        known.add(result.media.hash);
        fresh.push(footageItemFrom(result.media, paths[index] ?? result.path));
      });
      if (fresh.length > 0) {
        changeProject(host, projectId, (p) => ({
          ...addFootage(p, fresh),
          status: { text: thFlow.transcribe.projectRunning, tone: "cyan" },
          updated: thFlow.footage.justNow,
          step: Math.max(p.step, 2),
        }));
      }
      const failed = results.filter((result) => !result.ok);
      if (failed.length > 0) {
        const first = failed[0];
        const message = normalizeError(first.error ?? {}).message;
        throw pageError(
          first.error?.code ?? "import_failed",
          t.failed(failed.length, n, baseName(first.path), message),
        );
      }
      return { value: undefined, message: t.done(n) };
    });
    void queue.run(projectId);
  }

  return {
    async openProject(projectId) {
      if (queue.opened(projectId)) return;
      queue.markOpened(projectId);
      latestProject(host, projectId);
      // What the last page left running: the back end may still run it (a reload), or not (the
      // app was closed). Outside the app, or when it cannot tell, nothing runs.
      const dir = host.inShell ? await projectFolder(host, projectId).catch(() => null) : null;
      const running = dir ? await runningJobs(dir) : null;
      const stillRuns = (jobId: string | undefined) =>
        !!jobId && !!running?.some((job) => job.jobId === jobId);
      const followed: { itemId: string; job: RunningJob }[] = [];
      changeProject(host, projectId, (p) =>
        p.footage.some((item) => item.transcriptStatus === "running")
          ? {
              ...p,
              footage: p.footage.map((item) => {
                if (item.transcriptStatus !== "running") return item;
                if (stillRuns(item.transcriptJob)) {
                  const job = running!.find((entry) => entry.jobId === item.transcriptJob)!;
                  if (!followed.some((f) => f.itemId === item.id)) {
                    followed.push({ itemId: item.id, job });
                  }
                  return item;
                }
                const next: FootageItem = {
                  ...item,
                  transcriptStatus: "queued",
                  note: thFlow.footage.waiting,
                  beatTag: { text: thFlow.footage.waiting, tone: "cyan" },
                };
                delete next.transcriptJob;
                return next;
              }),
            }
          : p,
      );
      if (dir && running) {
        await resumeRenders(host, projectId, dir, running);
        resumeVoices(host, projectId, dir, running, async (id, clipId, only) => {
          const { createVoiceoverOperations } = await import("./voiceover");
          return createVoiceoverOperations(host).synthesize(id, clipId, only);
        });
      }
      // One transcription at a time: the one that still runs holds the queue until it ends.
      const first = followed[0];
      if (dir && first) void queue.follow(projectId, first.itemId, first.job, dir);
      if (host.inShell) {
        try {
          const dir = await projectFolder(host, projectId);
          await mediaAllowProject(dir);
          const checks = await mediaCheckSources(dir);
          const byHash = new Map(checks.map((check) => [check.hash, check]));
          changeProject(host, projectId, (p) => ({
            ...p,
            footage: p.footage.map((item) => {
              const check = item.media?.hash ? byHash.get(item.media.hash) : undefined;
              if (!check) return item;
              const next: FootageItem = { ...item, sourceState: check.status };
              if (check.media) next.media = { ...item.media, ...footageMedia(check.media) };
              return next;
            }),
          }));
        } catch {
          // The check only refreshes facts; the project opens without it.
        }
      }
      void queue.run(projectId);
    },

    importPaths,

    async pickAndImport(projectId) {
      if (!host.inShell) {
        await importPaths(projectId, [`demo/clip-${Date.now().toString(36)}.mp4`]);
        return;
      }
      const picked = await openDialog({
        title: t.pickTitle,
        multiple: true,
        filters: FOOTAGE_FILTER,
      });
      if (picked && picked.length > 0) await importPaths(projectId, picked);
    },

    async importLink(projectId, url) {
      latestProject(host, projectId);
      const site = linkSourceLabel(url);
      const jobId = board.start({
        kind: "import",
        projectId,
        label: t.linkLabel(site),
        target: "link",
        phase: "info",
      });
      const fetched = await runJob(board, jobId, async () => {
        const dir = await projectFolder(host, projectId);
        const source = await withProgress(board, jobId, () => linkImportFetch(dir, url, jobId));
        // A download the creator cancelled is not imported, even when it had just finished.
        board.throwIfCancelled(jobId);
        return {
          value: source,
          message: source.cached ? t.linkCached(source.fileName) : t.linkDone(source.fileName),
        };
      });
      if (!fetched) return false;
      await importPaths(projectId, [fetched.path]);
      return true;
    },

    async relink(projectId, itemId) {
      const item = latestProject(host, projectId).footage.find((entry) => entry.id === itemId);
      if (!item?.media?.hash) return;
      const picked = await openDialog({
        title: t.relinkTitle(item.name),
        multiple: false,
        filters: FOOTAGE_FILTER,
      });
      const newPath = picked?.[0];
      if (!newPath) return;
      const jobId = board.start({
        kind: "import",
        projectId,
        label: t.relinkLabel(item.name),
        target: itemId,
      });
      await runJob(board, jobId, async () => {
        const dir = await projectFolder(host, projectId);
        const entry = await mediaRelink(dir, item.media.hash, newPath);
        board.throwIfCancelled(jobId);
        changeProject(host, projectId, (p) => ({
          ...p,
          footage: p.footage.map((other) =>
            other.id === itemId
              ? {
                  ...other,
                  name: baseName(newPath),
                  media: { ...other.media, path: entry.path },
                  sourceState: "ok",
                }
              : other,
          ),
        }));
        return { value: undefined, message: t.relinked };
      });
    },

    async removeFootage(projectId, itemId) {
      const project = latestProject(host, projectId);
      const clips = clipsUsingFootage(project, itemId);
      if (clips.length > 0) return { ok: false, use: { clips } };
      const running = queue.jobOf(itemId);
      if (running) board.cancel(running);
      queue.forget(projectId, itemId);
      changeProject(host, projectId, (p) => withoutFootage(p, itemId), {
        history: true,
        label: thFlow.footage.removed,
      });
      return { ok: true };
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Where a footage item is used

const USE_KEYS = new Set(["sourceId", "source", "clipId", "clipsUsed"]);
const MAX_DEPTH = 24;

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** Whether a value (a clip, a story concept) refers to the footage item anywhere inside. */
export function refersToFootage(value: unknown, footageId: string): boolean {
  const phrase = new RegExp(`^${escapeRegExp(footageId)}#\\d`);
  const own = new RegExp(`^own-${escapeRegExp(footageId)}@`);
  const visit = (node: unknown, key: string | null, depth: number): boolean => {
    if (depth > MAX_DEPTH) return false;
    if (typeof node === "string") {
      if (phrase.test(node) || own.test(node)) return true;
      return key !== null && USE_KEYS.has(key) && node === footageId;
    }
    if (Array.isArray(node)) return node.some((entry) => visit(entry, key, depth + 1));
    if (typeof node === "object" && node !== null) {
      for (const [name, entry] of Object.entries(node)) {
        if (visit(entry, name, depth + 1)) return true;
      }
    }
    return false;
  };
  return visit(value, null, 0);
}

/** The titles of the clips that use a footage item (the clip, or its story's concept). */
export function clipsUsingFootage(project: Project, footageId: string): string[] {
  const concepts = new Map(project.storyOptions.map((option) => [option.id, option.concept]));
  return project.clips
    .filter(
      (clip) =>
        refersToFootage(clip, footageId) ||
        refersToFootage(concepts.get(clip.storyOptionId), footageId),
    )
    .map((clip) => clip.title);
}

/** The stories and highlights built on a footage item, which go with it. */
export function builtOnFootage(project: Project, footageId: string) {
  return {
    stories: project.storyOptions.filter((option) => refersToFootage(option.concept, footageId))
      .length,
    highlights: (project.highlights ?? []).filter((highlight) => highlight.sourceId === footageId)
      .length,
  };
}

function withoutFootage(project: Project, footageId: string): Project {
  const next: Project = {
    ...project,
    footage: project.footage.filter((item) => item.id !== footageId),
    lastFootageNo: highestFootageNo(project),
    storyOptions: project.storyOptions.filter(
      (option) => !refersToFootage(option.concept, footageId),
    ),
  };
  if (project.highlights) {
    next.highlights = project.highlights.filter((highlight) => highlight.sourceId !== footageId);
  }
  return next;
}
