// The sample project's own files: the finished render and the pictures of its footage, fetched
// once into the project's `sample` folder from the build's manifest (addresses, names, sizes and
// SHA-256 digests pinned at build time) and then put in place: the render as the clip's 9:16
// render, each picture imported as its footage item's media and as the picture of the
// voice-over scenes made from it. One run at a time per project, wherever the strip shows.
import { normalizeError, pageError } from "../../bridge/errors";
import { newJobId, onJobProgress } from "../../bridge/jobs";
import { mediaImport } from "../../bridge/mediaSources";
import { sampleDownload } from "../../bridge/files";
import { onDisk, withSampleFootage, withSampleRender } from "../../flow/sampleEdits";
import { thFootage } from "../../i18n/thFootage";
import {
  refillSampleProject,
  SAMPLE_CLIP_ID,
  SAMPLE_PROJECT_ID,
  SAMPLE_VIDEO,
} from "../../lib/project/sample";
import type { Clip, Project, RenderRecord } from "../../lib/project/types";
import { z } from "../../bridge/zod";

declare const __ZORVIK_SAMPLE_MANIFEST__: unknown;

const fileSchema = z.object({
  url: z.string().check(z.startsWith("https://")),
  file: z.string().check(z.regex(/^[a-z0-9][a-z0-9.-]{3,79}$/)),
  sha256: z.string().check(z.regex(/^[0-9a-fA-F]{64}$/)),
  bytes: z.number().check(z.gte(1), z.lte(67_108_864)),
});
export type SampleFile = z.infer<typeof fileSchema>;

const manifestSchema = z.object({
  /** The finished render of the sample clip (9:16). */
  render: z.optional(z.nullable(z.extend(fileSchema, { fps: z.optional(z.number()) }))),
  /** Footage item name → its file. */
  footage: z.optional(z.record(z.string(), fileSchema)),
});
export type SampleManifest = z.infer<typeof manifestSchema>;

const NO_MANIFEST: SampleManifest = {};

/** The manifest the page was built with; none (nothing to fetch) when absent or malformed. */
export function builtManifest(
  value: unknown = typeof __ZORVIK_SAMPLE_MANIFEST__ === "undefined"
    ? null
    : __ZORVIK_SAMPLE_MANIFEST__,
): SampleManifest {
  if (value === null || value === undefined) return NO_MANIFEST;
  const checked = manifestSchema.safeParse(value);
  return checked.success ? checked.data : NO_MANIFEST;
}

export type SampleEntry =
  | { kind: "render"; file: SampleFile & { fps?: number } }
  | { kind: "footage"; itemId: string; file: SampleFile };

const sampleClip = (project: Project): Clip | undefined =>
  project.clips.find((clip) => clip.id === SAMPLE_CLIP_ID);

/**
 * What the sample project still lacks, in this order: the finished render (the clip has no 9:16
 * render, or it is still the video bundled with the page), then each footage item without its
 * own media. Only what the manifest names can be fetched.
 */
export function missingSampleEntries(project: Project, manifest: SampleManifest): SampleEntry[] {
  if (project.id !== SAMPLE_PROJECT_ID) return [];
  const entries: SampleEntry[] = [];
  const clip = sampleClip(project);
  const render = clip?.renders?.["9:16"];
  if (manifest.render && clip && !onDisk(render?.outPath)) {
    entries.push({ kind: "render", file: manifest.render });
  }
  for (const item of project.footage) {
    const file = manifest.footage?.[item.name];
    if (file && !(item.media?.hash && onDisk(item.media.path))) {
      entries.push({ kind: "footage", itemId: item.id, file });
    }
  }
  return entries;
}

/** (finished entries + the current one's share) / entries, as a whole percent. */
export function sampleProgress(finished: number, currentPct: number, entries: number): number {
  if (entries <= 0) return 0;
  const share = Math.min(1, Math.max(0, currentPct / 100));
  return Math.round(((finished + share) / entries) * 100);
}

/** The clip's 9:16 render made of the downloaded file. */
export function sampleRenderRecord(
  path: string,
  file: SampleFile & { fps?: number },
  now: number,
): RenderRecord {
  return {
    outPath: path,
    durationSec: SAMPLE_VIDEO.durationSec,
    width: SAMPLE_VIDEO.width,
    height: SAMPLE_VIDEO.height,
    size: file.bytes,
    captions: true,
    fps: file.fps ?? 30,
    codec: "h264",
    renderedAt: now,
  };
}

export type SampleState =
  { status: "idle" } | { status: "running"; pct: number } | { status: "failed"; message: string };

export interface SampleDeps {
  projectDir(projectId: string): Promise<string | null>;
  latest(projectId: string): Project | undefined;
  update(projectId: string, change: (project: Project) => Project): void;
  download(dir: string, file: SampleFile, jobId: string): Promise<string>;
  importFile(
    dir: string,
    path: string,
    jobId: string,
  ): Promise<Awaited<ReturnType<typeof mediaImport>>>;
  onProgress(jobId: string, handler: (pct: number) => void): () => void;
  now(): number;
}

const IDLE: SampleState = { status: "idle" };

const signature = (entries: readonly SampleEntry[]): string =>
  entries.map((entry) => (entry.kind === "render" ? "render" : entry.itemId)).join(",");

export class SampleDownloads {
  readonly #deps: SampleDeps;
  readonly #manifest: SampleManifest;
  readonly #states = new Map<string, SampleState>();
  readonly #listeners = new Set<() => void>();
  /** Project → what was missing when its last run ended well (never the same run twice). */
  readonly #settled = new Map<string, string>();

  constructor(deps: SampleDeps, manifest: SampleManifest) {
    this.#deps = deps;
    this.#manifest = manifest;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  state(projectId: string): SampleState {
    return this.#states.get(projectId) ?? IDLE;
  }

  missing(project: Project): SampleEntry[] {
    return missingSampleEntries(refillSampleProject(project), this.#manifest);
  }

  #set(projectId: string, state: SampleState): void {
    this.#states.set(projectId, state);
    for (const listener of [...this.#listeners]) listener();
  }

  /** Starts fetching what is missing unless a run is going or the last one failed. */
  ensure(project: Project): void {
    if (this.state(project.id).status !== "idle") return;
    const missing = this.missing(project);
    if (missing.length === 0 || this.#settled.get(project.id) === signature(missing)) return;
    void this.#run(project.id);
  }

  /** After a failure: runs again. */
  retry(projectId: string): void {
    if (this.state(projectId).status !== "failed") return;
    this.#set(projectId, IDLE);
    void this.#run(projectId);
  }

  async #run(projectId: string): Promise<void> {
    const deps = this.#deps;
    this.#set(projectId, { status: "running", pct: 0 });
    try {
      // The sample in its current built-in form first, so the entries are those it lacks now.
      deps.update(projectId, refillSampleProject);
      const project = deps.latest(projectId);
      const entries = project ? missingSampleEntries(project, this.#manifest) : [];
      this.#settled.set(projectId, signature(entries));
      if (entries.length === 0) {
        this.#set(projectId, IDLE);
        return;
      }
      const dir = await deps.projectDir(projectId);
      if (!dir) throw pageError("not_found", thFootage.sample.failed);
      for (const [index, entry] of entries.entries()) {
        const show = (pct: number) =>
          this.#set(projectId, {
            status: "running",
            pct: sampleProgress(index, pct, entries.length),
          });
        show(0);
        const jobId = newJobId("sample");
        const stop = deps.onProgress(jobId, show);
        let path: string;
        try {
          path = await deps.download(dir, entry.file, jobId);
        } finally {
          stop();
        }
        if (entry.kind === "render") {
          const render = sampleRenderRecord(path, entry.file, deps.now());
          deps.update(projectId, (p) => withSampleRender(p, render));
        } else {
          const [result] = await deps.importFile(dir, path, newJobId("import"));
          if (!result?.ok || !result.media) {
            throw pageError(
              result?.error?.code ?? "import_failed",
              result?.error?.message || thFootage.sample.importFailed,
            );
          }
          const media = result.media;
          deps.update(projectId, (p) => withSampleFootage(p, entry.itemId, media));
        }
      }
      this.#set(projectId, IDLE);
    } catch (error) {
      this.#settled.delete(projectId);
      this.#set(projectId, { status: "failed", message: normalizeError(error).message });
    }
  }
}

export function sampleDeps(
  store: {
    projectDir(id: string): Promise<string | null>;
    state: { projects: readonly Project[] };
  },
  update: SampleDeps["update"],
): SampleDeps {
  return {
    projectDir: (id) => store.projectDir(id),
    latest: (id) => store.state.projects.find((project) => project.id === id),
    update,
    download: (dir, file, jobId) => sampleDownload(dir, file, jobId),
    importFile: (dir, path, jobId) => mediaImport(dir, [path], jobId),
    onProgress: (jobId, handler) => onJobProgress(jobId, (progress) => handler(progress.pct)),
    now: Date.now,
  };
}
