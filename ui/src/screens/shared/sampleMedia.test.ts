// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ImportItem, SourceEntry } from "../../bridge/media";
import { newProject, sampleChannel, sampleProject } from "../../lib/project";
import { SAMPLE_CLIP_ID } from "../../lib/project/sample";
import type { Project } from "../../lib/project/types";
import {
  builtManifest,
  missingSampleEntries,
  type SampleDeps,
  SampleDownloads,
  type SampleFile,
  type SampleManifest,
} from "./sampleMedia";

const DIR = "/data/projects/sample-cafe-project";
const digest = "ab".repeat(32);
const file = (name: string, bytes = 1000): SampleFile => ({
  url: `https://download.zorvik.app/sample/${name}`,
  file: name,
  sha256: digest,
  bytes,
});
const manifest: SampleManifest = {
  render: { ...file("cafe-finished.mp4", 2_000_000), fps: 30 },
  footage: { "cafe-01.jpg": file("cafe-01.jpg"), "cafe-02.jpg": file("cafe-02.jpg") },
};

const entry = (path: string): SourceEntry => ({
  hash: `h-${path.split("/").pop()}`,
  path: `${DIR}/footage/${path.split("/").pop()}`,
  originalPath: path,
  dir: `${DIR}/media/x`,
  info: {
    path,
    duration: 3,
    width: 1080,
    height: 1920,
    codedWidth: 1080,
    codedHeight: 1920,
    sar: [1, 1],
    rotation: 0,
    orientation: "portrait",
    fps: 0,
    hasVideo: true,
    hasAudio: false,
    videoCodec: "mjpeg",
    audioCodec: null,
    pixFmt: null,
    colorTransfer: null,
    colorSpace: null,
    colorRange: null,
    hdr: false,
    audioSampleRate: null,
    audioChannels: null,
    formatName: "image2",
    size: 1000,
    bitRate: null,
  },
  poster: `${DIR}/media/x/poster.jpg`,
  filmstrip: [],
  audioWav: null,
  transcribed: false,
  cached: false,
});

interface Harness {
  runner: SampleDownloads;
  project: () => Project;
  downloads: string[];
  /** Answers the next download: the path, or a failure. */
  pending: { file: SampleFile; jobId: string; settle: (value: string | Error) => void }[];
  progress: Map<string, (pct: number) => void>;
  imports: (path: string) => ImportItem[];
}

function harness(start: Project, chosen = manifest): Harness {
  let current = start;
  const h: Harness = {
    runner: undefined as unknown as SampleDownloads,
    project: () => current,
    downloads: [],
    pending: [],
    progress: new Map(),
    imports: (path) => [{ path, ok: true, media: entry(path) }],
  };
  const deps: SampleDeps = {
    projectDir: async () => DIR,
    latest: () => current,
    update: (_id, change) => {
      current = change(current);
    },
    download: (_dir, sample, jobId) => {
      h.downloads.push(sample.file);
      return new Promise((resolve, reject) =>
        h.pending.push({
          file: sample,
          jobId,
          settle: (value) => (value instanceof Error ? reject(value) : resolve(value)),
        }),
      );
    },
    importFile: async (_dir, path) => h.imports(path),
    onProgress: (jobId, handler) => {
      h.progress.set(jobId, handler);
      return () => h.progress.delete(jobId);
    },
    now: () => 1234,
  };
  h.runner = new SampleDownloads(deps, chosen);
  return h;
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
async function next(h: Harness): Promise<Harness["pending"][number]> {
  for (let i = 0; i < 50 && h.pending.length === 0; i += 1) await tick();
  const found = h.pending.shift();
  if (!found) throw new Error("no download asked for");
  return found;
}

const sample = () => sampleProject(sampleChannel().id);
const clipOf = (project: Project) => project.clips.find((clip) => clip.id === SAMPLE_CLIP_ID)!;
const sceneVisual = (project: Project, n: number) =>
  clipOf(project).voiceover!.scenes[n].visual as Record<string, unknown>;

describe("the sample project's own files", () => {
  it("fetch the render first, then each picture, and put every file in place", async () => {
    const h = harness(sample());
    h.runner.ensure(h.project());
    // Another page of the sample asking meanwhile starts nothing more.
    h.runner.ensure(h.project());

    const render = await next(h);
    expect(render.file.file).toBe("cafe-finished.mp4");
    expect(render.jobId).toMatch(/^sample-/);
    h.progress.get(render.jobId)!(50);
    expect(h.runner.state("sample-cafe-project")).toEqual({ status: "running", pct: 17 });
    render.settle(`${DIR}/sample/cafe-finished.mp4`);

    const first = await next(h);
    expect(first.file.file).toBe("cafe-01.jpg");
    expect(clipOf(h.project()).renders?.["9:16"]).toMatchObject({
      outPath: `${DIR}/sample/cafe-finished.mp4`,
      durationSec: 20,
      width: 360,
      height: 640,
      size: 2_000_000,
      fps: 30,
      codec: "h264",
      renderedAt: 1234,
    });
    h.progress.get(first.jobId)!(50);
    expect(h.runner.state("sample-cafe-project")).toEqual({ status: "running", pct: 50 });
    first.settle(`${DIR}/sample/cafe-01.jpg`);
    (await next(h)).settle(`${DIR}/sample/cafe-02.jpg`);
    for (let i = 0; i < 20 && h.runner.state("sample-cafe-project").status !== "idle"; i += 1) {
      await tick();
    }

    expect(h.downloads).toEqual(["cafe-finished.mp4", "cafe-01.jpg", "cafe-02.jpg"]);
    expect(h.runner.state("sample-cafe-project")).toEqual({ status: "idle" });
    const done = h.project();
    expect(done.footage[0]).toMatchObject({
      sourceState: "ok",
      media: { path: `${DIR}/footage/cafe-01.jpg`, hash: "h-cafe-01.jpg" },
      visual: { kind: "visual", description: "กาแฟลาเต้อาร์ตบนโต๊ะไม้ แสงเช้า" },
    });
    // The scene made from the picture shows it, keeping its motion; the others wait for theirs.
    expect(sceneVisual(done, 0)).toMatchObject({
      path: `${DIR}/footage/cafe-01.jpg`,
      motion: "zoom-in",
      key: "own-v1@0",
    });
    expect(sceneVisual(done, 2).path).toBe("sample/cafe-03.jpg");
    // What the manifest cannot fetch is not asked for again.
    h.runner.ensure(done);
    await tick();
    expect(h.downloads).toHaveLength(3);
  });

  it("stop at a failure and, asked again, fetch only what is still missing", async () => {
    const h = harness(sample());
    h.runner.ensure(h.project());
    (await next(h)).settle(`${DIR}/sample/cafe-finished.mp4`);
    (await next(h)).settle(new Error("network"));
    for (let i = 0; i < 20 && h.runner.state("sample-cafe-project").status === "running"; i += 1) {
      await tick();
    }
    expect(h.runner.state("sample-cafe-project").status).toBe("failed");
    // A failed run waits for the creator's retry.
    h.runner.ensure(h.project());
    await tick();
    expect(h.pending).toHaveLength(0);

    h.runner.retry("sample-cafe-project");
    expect((await next(h)).file.file).toBe("cafe-01.jpg");
    expect(h.downloads).toEqual(["cafe-finished.mp4", "cafe-01.jpg", "cafe-01.jpg"]);
  });

  it("fail when the downloaded picture cannot be imported", async () => {
    const h = harness(sample(), { footage: { "cafe-01.jpg": file("cafe-01.jpg") } });
    h.imports = (path) => [{ path, ok: false }];
    h.runner.ensure(h.project());
    (await next(h)).settle(`${DIR}/sample/cafe-01.jpg`);
    for (let i = 0; i < 20 && h.runner.state("sample-cafe-project").status === "running"; i += 1) {
      await tick();
    }
    expect(h.runner.state("sample-cafe-project")).toEqual({
      status: "failed",
      message: "นำเข้าคลิปตัวอย่างไม่ได้",
    });
    expect(h.project().footage[0].media.path).toBe("sample/cafe-01.jpg");
  });

  it("name nothing when every file is in place, for other projects, or without a manifest", () => {
    const placed = sample();
    const clip = clipOf(placed);
    clip.renders = {
      "9:16": {
        outPath: `${DIR}/sample/x.mp4`,
        durationSec: 20,
        width: 360,
        height: 640,
        size: 1,
        captions: true,
        renderedAt: 0,
      },
    };
    placed.footage = placed.footage.map((item) => ({
      ...item,
      media: { ...item.media, path: `${DIR}/footage/${item.name}`, hash: `h-${item.name}` },
    }));
    const other = newProject(sampleChannel(), "p1", "footage", "ทดสอบ");
    expect(missingSampleEntries(placed, manifest)).toEqual([]);
    expect(missingSampleEntries(other, manifest)).toEqual([]);
    expect(missingSampleEntries(sample(), builtManifest(null))).toEqual([]);
    // A manifest of the wrong shape fetches nothing rather than something unchecked.
    expect(builtManifest({ render: { url: "http://x/y.mp4" } })).toEqual({});
    expect(missingSampleEntries(sample(), manifest).map((e) => e.kind)).toEqual([
      "render",
      "footage",
      "footage",
    ]);
  });
});
