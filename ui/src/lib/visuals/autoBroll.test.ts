import { beforeEach, describe, expect, it, vi } from "vitest";
import { pageError } from "../../bridge";
import {
  type BrollAsset,
  type BrollResult,
  type SearchPage,
  type SearchQuery,
} from "../../bridge/broll";
import type { Clip, FootageItem } from "../project/types";
import {
  autoPickBroll,
  freeOwnRange,
  type AutoBrollOptions,
  type AutoBrollSlot,
} from "./autoBroll";
import type { BrollFinder } from "./finder";
import type { OwnClip } from "./ownClips";
import { autoBrollInputs } from "./slots";

beforeEach(() => localStorage.clear());

// A download's reply as the back end gives it for a clip at `path`.
function downloaded(path: string, durationSec: number): BrollAsset {
  return {
    path,
    relPath: path.replace(/^\/p\//, ""),
    width: 1080,
    height: 1920,
    durationSec,
    videoCodec: "h264",
    size: 1,
    cached: false,
    credit: {
      provider: "pexels",
      id: "1",
      file: path,
      author: "",
      authorUrl: "",
      pageUrl: "",
      license: "",
      downloadedAt: 0,
      kind: "video",
      title: "",
      licenseUrl: "",
      shareAlike: false,
      site: "",
    },
    kind: "video",
  };
}

function hit(id: string, durationSec = 8): BrollResult {
  return {
    id,
    provider: "pexels",
    previewUrl: "",
    thumbUrl: "",
    width: 1080,
    height: 1920,
    durationSec,
    author: `Author ${id}`,
    authorUrl: "https://a.example",
    license: "Pexels License",
    pageUrl: `https://p.example/${id}`,
    files: [
      { link: `https://v.example/${id}.mp4`, fileType: "video/mp4", width: 1080, height: 1920 },
    ],
  };
}

function page(results: BrollResult[]): SearchPage {
  return {
    provider: "pexels",
    results,
    page: 1,
    perPage: 15,
    totalResults: results.length,
    hasNext: false,
    rateLimitRemaining: null,
    attribution: { text: "", url: "" },
    cached: false,
  };
}

const slot = (id: string, extra: Partial<AutoBrollSlot> = {}): AutoBrollSlot => ({
  id,
  sceneId: "sc1",
  keyword: "กาแฟ",
  query: "coffee latte",
  line: "ชง coffee latte art ให้ดู",
  durationSec: 2,
  speech: true,
  ...extra,
});

const cafeClip: OwnClip = {
  id: "v7",
  name: "latte.mp4",
  path: "/p/latte.mp4",
  durationSec: 20,
  description: "coffee latte art close up",
  tags: ["cafe"],
  best: { start: 2, end: 14 },
};

function options(extra: Partial<AutoBrollOptions> = {}): AutoBrollOptions & {
  downloads: string[];
  searches: SearchQuery[];
} {
  const downloads: string[] = [];
  const searches: SearchQuery[] = [];
  let job = 0;
  return {
    projectDir: "/p",
    slots: [],
    orientation: "portrait",
    output: { width: 1080, height: 1920 },
    matteDefault: false,
    bubbleDefault: false,
    search: async (query) => {
      searches.push(query);
      return page([hit(`${query.source}-${searches.length}`)]);
    },
    download: async (_dir, result): Promise<BrollAsset> => {
      downloads.push(result.id);
      return downloaded(`/p/broll/${result.id}.mp4`, result.durationSec);
    },
    cancelJob: async () => true,
    newJobId: () => `broll-${++job}`,
    downloads,
    searches,
    ...extra,
  };
}

describe("own clips", () => {
  it("uses one clip for at most two slots, in separate stretches", async () => {
    const run = options({ slots: [slot("a"), slot("b"), slot("c")], ownClips: [cafeClip] });
    const result = await autoPickBroll(run);
    expect(result.ownPicked).toBe(2);
    const [first, second, third] = result.picked.map((pick) => pick.patch);
    expect(first.asset).toMatchObject({ kind: "own", sourceId: "v7", fileStart: 2 });
    expect(second.asset).toMatchObject({ kind: "own", sourceId: "v7", fileStart: 4 });
    expect(first).toMatchObject({ matte: false, bubble: false, zoom: 1, auto: true });
    expect(third.asset?.kind).toBe("stock");
    expect(third.ownNote).toBe("คลิปของคุณใช้ครบ 2 ครั้งแล้ว");
    expect(run.downloads).toHaveLength(1);
  });

  it("counts uses already on the clip and leaves unrelated lines to stock", async () => {
    const run = options({
      slots: [slot("a"), slot("b", { line: "ราคาหุ้นวันนี้", keyword: "หุ้น", query: "stock market" })],
      ownClips: [cafeClip],
      ownUses: [
        { clipId: "v7", start: 2, end: 4 },
        { clipId: "v7", start: 4, end: 6 },
      ],
    });
    const result = await autoPickBroll(run);
    expect(result.ownPicked).toBe(0);
    expect(result.picked.map((pick) => pick.patch.ownNote)).toEqual([
      "คลิปของคุณใช้ครบ 2 ครั้งแล้ว",
      "คลิปของคุณไม่ตรงกับช่วงนี้",
    ]);
  });

  it("finds free stretches around the ones taken", () => {
    const taken = [{ clipId: "v7", start: 3, end: 6 }];
    expect(freeOwnRange(cafeClip, taken, 1)).toEqual({ start: 2, end: 3 });
    expect(freeOwnRange(cafeClip, taken, 2)).toEqual({ start: 6, end: 8 });
    expect(freeOwnRange(cafeClip, taken, 9)).toBeUndefined();
  });
});

describe("stock", () => {
  it("places a stock clip with the channel's matte default only where the speaker shows", async () => {
    const run = options({
      slots: [slot("a"), slot("b", { speech: false })],
      matteDefault: true,
    });
    const result = await autoPickBroll(run);
    expect(result.picked.map((pick) => [pick.patch.matte, pick.patch.bubble])).toEqual([
      [true, false],
      [false, false],
    ]);
    expect(result.picked[0].patch.asset).toMatchObject({
      kind: "stock",
      key: "pexels-pexels-1",
      label: "Author pexels-1",
      credit: { provider: "pexels", author: "Author pexels-1" },
    });
    expect(run.searches[0]).toMatchObject({ perPage: 15, minDurationSec: 2, kind: "video" });
  });

  it("fails a slot with nothing found and skips a fill slot", async () => {
    const seen: [string, unknown][] = [];
    const run = options({
      slots: [slot("a"), slot("fill", { fill: true })],
      search: async () => page([]),
      onSlot: (id, patch) => seen.push([id, patch]),
    });
    const result = await autoPickBroll(run);
    expect(result.failed).toEqual([
      {
        slotId: "a",
        error: expect.objectContaining({
          code: "no_results",
          message: "ไม่พบคลิปที่เข้ากับcoffee latte",
        }),
      },
    ]);
    expect(seen).toEqual([["a", { autoError: "ไม่พบคลิปที่เข้ากับcoffee latte" }]]);
  });

  it.each(["no_key", "unauthorized", "rate_limited", "keychain"])(
    "stops the run on %s and fails the rest with the same error",
    async (code) => {
      const run = options({
        slots: [slot("a"), slot("b"), slot("c")],
        search: async () => {
          throw pageError(code, "ใช้ไม่ได้");
        },
      });
      const result = await autoPickBroll(run);
      expect(result.stopped).toBe(code);
      expect(result.failed.map((failure) => [failure.slotId, failure.error.code])).toEqual([
        ["a", code],
        ["b", code],
        ["c", code],
      ]);
    },
  );

  it("keeps going past an ordinary failure", async () => {
    let calls = 0;
    const run = options({
      slots: [slot("a"), slot("b")],
      download: async (_dir, result) => {
        calls += 1;
        if (calls === 1) throw pageError("download_failed", "โหลดไม่สำเร็จ");
        return downloaded(`/p/${result.id}.mp4`, 8);
      },
    });
    const result = await autoPickBroll(run);
    expect(result.stopped).toBeUndefined();
    expect(result.failed.map((failure) => failure.slotId)).toEqual(["a"]);
    expect(result.picked.map((pick) => pick.slotId)).toEqual(["b"]);
  });

  it("gives up a slow download with the time-out text and cancels its job", async () => {
    const cancelJob = vi.fn(async () => true);
    const run = options({
      slots: [slot("a")],
      download: () => new Promise<BrollAsset>(() => undefined),
      downloadTimeoutMs: 5,
      cancelJob,
    });
    const result = await autoPickBroll(run);
    expect(result.failed[0].error).toMatchObject({
      code: "timeout",
      message: "การเชื่อมต่อช้าเกินไป ลองใหม่อีกครั้ง",
    });
    expect(cancelJob).toHaveBeenCalledWith("broll-1");
  });

  it("stops when cancelled, cancelling the running download", async () => {
    const controller = new AbortController();
    const cancelJob = vi.fn(async () => true);
    const run = options({
      slots: [slot("a"), slot("b")],
      signal: controller.signal,
      cancelJob,
      download: (_dir, _result, jobId) =>
        new Promise<BrollAsset>((_resolve, reject) => {
          controller.signal.addEventListener("abort", () =>
            reject(pageError("cancelled", `ยกเลิก ${jobId}`)),
          );
          controller.abort();
        }),
    });
    const result = await autoPickBroll(run);
    expect(result).toMatchObject({ stopped: "cancelled", picked: [], failed: [] });
    expect(cancelJob).toHaveBeenCalledWith("broll-1");
  });
});

describe("with the AI finder", () => {
  it("plans first, uses the planned own clip, and downloads the finder's pick", async () => {
    const find = vi.fn<BrollFinder["find"]>(async () => ({
      pick: { result: hit("found"), found: 'เจอจากคำค้น "latte art" (ใกล้เคียง)' },
      checked: [1],
      errors: [],
    }));
    const finder: BrollFinder = {
      plan: async () => ({
        a: {
          entities: [],
          mustShow: "",
          ladder: [],
          byAi: true,
          ownClipId: "v7",
          ownWhy: "เห็นการชงกาแฟ",
        },
        b: {
          entities: [],
          mustShow: "",
          ladder: [{ query: "latte art", level: "semi" }],
          byAi: true,
        },
      }),
      find,
    };
    const statuses: string[] = [];
    const run = options({
      slots: [slot("a"), slot("b")],
      ownClips: [cafeClip],
      finder,
      onStatus: (text) => statuses.push(text),
    });
    const result = await autoPickBroll(run);
    expect(statuses).toEqual(["AI วางคำค้นภาพ"]);
    expect(result.picked[0].patch).toMatchObject({
      ownNote: "เห็นการชงกาแฟ",
      asset: { kind: "own" },
    });
    expect(result.picked[1].patch).toMatchObject({
      ownNote: "AI ดูคลิปของคุณแล้ว ไม่ตรงกับช่วงนี้",
      found: 'เจอจากคำค้น "latte art" (ใกล้เคียง)',
      asset: { kind: "stock", key: "pexels-found" },
    });
    expect(find.mock.calls[0][0]).toMatchObject({ id: "b", neededSec: 2, kind: "video" });
  });

  it("ignores a failed plan and raises the search error when every source failed", async () => {
    const finder: BrollFinder = {
      plan: async () => {
        throw pageError("invalid_output", "AI ตอบผิดรูปแบบ");
      },
      find: async () => ({ errors: [pageError("rate_limited", "ค้นหาถี่เกินไป")] }),
    };
    const result = await autoPickBroll(options({ slots: [slot("a"), slot("b")], finder }));
    expect(result.stopped).toBe("rate_limited");
    expect(result.failed).toHaveLength(2);
  });
});

describe("autoBrollInputs", () => {
  const footage = [
    { id: "v1", media: { hasAudio: true } },
    { id: "v2", media: { hasAudio: false } },
  ] as unknown as FootageItem[];

  it("lists the empty slots of scenes with b-roll on and what the clip already shows", () => {
    const slotOf = (key: string, extra: object = {}) => ({
      key,
      sceneId: "x",
      start: 4,
      end: 6.5,
      keyword: "กาแฟ",
      query: "coffee",
      line: "กาแฟ",
      ...extra,
    });
    const clip = {
      id: "c",
      scenes: [
        { id: "s1", options: { broll: true } },
        { id: "s2", options: { broll: false } },
        { id: "s3", options: { broll: true } },
      ],
      board: {
        scenes: [],
        totalSec: 30,
        warnings: [],
        plans: [
          {
            sceneId: "s1",
            ranges: [{ source: "v1", start: 0, end: 10 }],
            brollSlots: [
              slotOf("k1"),
              slotOf("k2"),
              slotOf("k3"),
              slotOf("k4", { keyword: "", query: "" }),
              slotOf("k5", { own: { sourceId: "v9", start: 1, end: 3 } }),
              slotOf("k6", { fill: true, look: "bubble" }),
            ],
          },
          { sceneId: "s2", ranges: [], brollSlots: [slotOf("k7")] },
          {
            sceneId: "s3",
            ranges: [{ source: "v2", start: 0, end: 5 }],
            brollSlots: [slotOf("k8")],
          },
        ],
      },
      broll: [
        { id: "k2", skip: true },
        { id: "k3", asset: { kind: "stock", key: "pexels-9" }, durationSec: 2 },
        { id: "k6", durationSec: 3, query: "espresso" },
        { id: "s1:user-1", asset: { kind: "own", sourceId: "v8", fileStart: 5 }, durationSec: 2 },
      ],
    } as unknown as Clip;
    const inputs = autoBrollInputs(clip, footage);
    expect(inputs.slots).toEqual([
      {
        id: "k1",
        sceneId: "s1",
        keyword: "กาแฟ",
        query: "coffee",
        line: "กาแฟ",
        durationSec: 2.5,
        speech: true,
      },
      {
        id: "k6",
        sceneId: "s1",
        keyword: "กาแฟ",
        query: "espresso",
        line: "กาแฟ",
        durationSec: 3,
        speech: true,
        fill: true,
        look: "bubble",
      },
      {
        id: "k8",
        sceneId: "s3",
        keyword: "กาแฟ",
        query: "coffee",
        line: "กาแฟ",
        durationSec: 2.5,
        speech: false,
      },
    ]);
    expect([...inputs.usedKeys]).toEqual(["pexels-9"]);
    expect(inputs.ownUses).toEqual([
      { clipId: "v8", start: 5, end: 7 },
      { clipId: "v9", start: 1, end: 3 },
    ]);
  });
});
