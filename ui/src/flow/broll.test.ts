// The flow's automatic b-roll pick against the page's bridge (a fake shell answering the stock
// commands and the model): picks and failures land on the clip as they come, a run whose every
// slot failed ends in error with the reason, and a clip never runs two picks at once.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BrollResult, SearchQuery } from "../bridge/broll";
import type { ModelRequest } from "../bridge/llm";
import type { BrollEntry } from "../lib/broll/layers";
import type { BrollSlot, ScenePlan } from "../lib/cut/types";
import { fakeModel } from "../bridge/fakeModel.test-util";
import { uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { Project } from "../lib/project/types";
import { memoryBackend } from "../store/backends";
import { ProjectStore } from "../store/core";
import { JobBoard } from "./board";
import { createFlowOperations } from "./operations";

beforeEach(() => localStorage.clear());
afterEach(() => uninstallShell());

const hit = (id: string, title: string): BrollResult => ({
  id,
  provider: "pexels",
  previewUrl: "",
  thumbUrl: "",
  width: 1080,
  height: 1920,
  durationSec: 8,
  author: `author ${id}`,
  authorUrl: "",
  license: "Pexels License",
  pageUrl: `https://example.org/${id}`,
  files: [
    {
      link: `https://v.example/${id}.mp4`,
      fileType: "video/mp4",
      width: 1080,
      height: 1920,
      fps: 30,
      quality: "hd",
    },
  ],
  kind: "video",
  title,
  tags: [],
  licenseUrl: "",
  shareAlike: false,
  site: "",
});

const downloaded = (id: string) => ({
  path: `/p/one/broll/pexels-${id}.mp4`,
  relPath: `broll/pexels-${id}.mp4`,
  width: 1080,
  height: 1920,
  durationSec: 8,
  videoCodec: "h264",
  size: 1,
  cached: false,
  kind: "video",
  credit: {
    provider: "pexels",
    id,
    file: `broll/pexels-${id}.mp4`,
    author: `author ${id}`,
    authorUrl: "",
    pageUrl: "",
    license: "Pexels License",
    downloadedAt: 1,
    kind: "video",
    title: "",
    licenseUrl: "",
    shareAlike: false,
    site: "",
  },
});

const slot = (key: string, keyword: string, query: string, start: number): BrollSlot => ({
  key,
  sceneId: "s1",
  start,
  end: start + 2,
  keyword,
  query,
  line: `พูดถึง${keyword}`,
});

function boardProject(): Project {
  const base = newProject(sampleChannel(), "p1", "footage", "ร้านกาแฟ");
  const plan: ScenePlan = {
    sceneId: "s1",
    beat: "POINT",
    ranges: [{ source: "v1", start: 0, end: 8 } as ScenePlan["ranges"][number]],
    outStart: 0,
    outEnd: 8,
    highlights: [],
    brollSlots: [slot("s1:a", "กาแฟ", "coffee", 1), slot("s1:b", "ภูเขา", "mountain", 5)],
  };
  return {
    ...base,
    clips: [
      {
        id: "c1",
        storyOptionId: "o1",
        title: "ร้านกาแฟ",
        ratios: ["9:16"],
        scenes: [],
        board: { scenes: [], plans: [plan], totalSec: 8, warnings: [], reshoots: [] },
      },
    ],
  } as Project;
}

/** The flow over a store holding one project, inside a fake shell. */
async function setUp(search: (query: SearchQuery) => unknown) {
  // The planner names one search per item; the checker finds every candidate on topic.
  const model = fakeModel([
    (request: ModelRequest) => {
      const text = request.messages.at(-1)?.content ?? "";
      const items = [...text.matchAll(/^(\d+)\. line: .* current search: (\S+)/gm)];
      if (items.length > 0) {
        return {
          items: items.map((m) => ({ n: Number(m[1]), entities: [], generic: [m[2]] })),
        };
      }
      const candidates = [...text.matchAll(/^(\d+)\. (?:video|photo) /gm)];
      return {
        verdicts: candidates.map((m) => ({
          n: Number(m[1]),
          relevant: true,
          score: 8,
          shows: "ตรง",
        })),
      };
    },
  ]);
  const answer = model.shell.answer;
  const downloads: string[] = [];
  model.shell.answer = async (call) => {
    const args = call.args as Record<string, unknown>;
    if (call.cmd === "broll_search") return search(args.query as SearchQuery);
    if (call.cmd === "broll_ai_frames") return (args.results as unknown[]).map(() => null);
    if (call.cmd === "broll_download") {
      const id = (args.result as BrollResult).id;
      downloads.push(id);
      return downloaded(id);
    }
    return answer(call);
  };
  const map = new Map<string, string>();
  map.set(
    "zorvik.project.p1",
    JSON.stringify({ schemaVersion: 4, savedAt: 1, data: boardProject() }),
  );
  const backend = { ...memoryBackend(map), projectDir: async () => "/p/one" };
  const store = new ProjectStore({ backend, inShell: false, storage: null });
  await store.start();
  const board = new JobBoard({ observe: () => undefined });
  const flow = createFlowOperations({ board, store, inShell: true });
  const entries = () =>
    (store.state.projects.find((p) => p.id === "p1")!.clips[0]!.broll ?? []) as BrollEntry[];
  const jobs = () => Object.values(board.getView().jobs).filter((job) => job.kind === "broll");
  return { flow, store, entries, jobs, downloads };
}

const page = (query: SearchQuery, results: BrollResult[]) => ({
  provider: query.source,
  results,
  page: 1,
  perPage: query.perPage ?? 10,
  totalResults: results.length,
  hasNext: false,
  rateLimitRemaining: null,
  attribution: { text: "", url: "" },
  cached: false,
});

describe("automatic b-roll of a clip", () => {
  it("stores each pick and failure on the clip and sums them up; one run per clip at a time", async () => {
    const { flow, entries, jobs, downloads } = await setUp((query) =>
      page(
        query,
        query.source === "pexels" && query.query === "coffee" ? [hit("1", "coffee cup")] : [],
      ),
    );
    await Promise.all([flow.autoPickBroll("p1", "c1"), flow.autoPickBroll("p1", "c1")]);

    expect(jobs()).toHaveLength(1);
    expect(jobs()[0]).toMatchObject({ status: "done", label: "หา B-roll ให้อัตโนมัติ", target: "c1" });
    expect(jobs()[0]!.message).toBe(
      "ได้ B-roll 1/2 ช่วง · ไม่สำเร็จ 1 ช่วง · AI ตรวจจากชื่อภาพ (แหล่ง AI นี้ดูภาพไม่ได้)",
    );
    expect(downloads).toEqual(["1"]);
    const [coffee, mountain] = entries();
    expect(coffee).toMatchObject({
      id: "s1:a",
      auto: true,
      asset: { kind: "stock", key: "pexels-1", path: "/p/one/broll/pexels-1.mp4" },
    });
    expect(coffee!.autoError).toBeUndefined();
    expect(mountain).toMatchObject({ id: "s1:b", autoError: "ไม่พบคลิปที่เข้ากับmountain" });
    expect(mountain!.asset).toBeUndefined();
  });

  it("fails with the reason when no slot got a picture, marking every slot", async () => {
    const { flow, entries, jobs } = await setUp(() =>
      Promise.reject({ code: "no_key", message: "ยังไม่ได้ใส่ key ของ Pexels" }),
    );
    await flow.autoPickBroll("p1", "c1");
    expect(jobs().map((job) => [job.status, job.error?.code, job.error?.message])).toEqual([
      ["error", "no_key", "ยังไม่ได้เลือก B-roll — ยังไม่ได้ใส่ key ของ Pexels"],
    ]);
    expect(entries().map((entry) => entry.autoError)).toEqual([
      "ยังไม่ได้ใส่ key ของ Pexels",
      "ยังไม่ได้ใส่ key ของ Pexels",
    ]);
  });

  it("starts nothing for a clip whose slots all have pictures", async () => {
    const { flow, store, jobs } = await setUp((query) => page(query, [hit("1", "coffee")]));
    store.updateProject("p1", (p) => ({
      ...p,
      clips: p.clips.map((clip) => ({
        ...clip,
        broll: ["s1:a", "s1:b"].map((id) => ({
          id,
          sceneId: "s1",
          asset: { kind: "local", path: "/x.mp4", label: "x", durationSec: 5 },
        })),
      })),
    }));
    await flow.autoPickBroll("p1", "c1");
    expect(jobs()).toEqual([]);
  });
});
