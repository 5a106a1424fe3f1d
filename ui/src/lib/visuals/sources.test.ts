import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { pageError } from "../../bridge";
import { creditLine, type BrollAsset, type BrollResult, type SearchPage } from "../../bridge/broll";
import type { BrollFinder } from "./finder";
import {
  autoSourceIds,
  autoVisual,
  getVisualSource,
  pickOwnVisual,
  registerVisualSource,
  visualFromFile,
  type VisualContext,
  type VisualSource,
} from "./sources";
import {
  enabledStockSources,
  setStockSourceEnabled,
  stockSearchSources,
  stockSourceEnabled,
} from "./stockSources";
import { matteTimeEstimate, sceneBrollTags } from "./sceneTags";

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

const stock = getVisualSource("stock")!;
afterEach(() => registerVisualSource(stock));

const base: VisualContext = {
  neededSec: 4,
  output: { width: 1080, height: 1920 },
  orientation: "portrait",
};

function hit(id: string, durationSec: number, kind: "video" | "image" = "video"): BrollResult {
  return {
    id,
    provider: "pixabay",
    previewUrl: "",
    thumbUrl: "",
    width: 1080,
    height: 1920,
    durationSec,
    author: `By ${id}`,
    authorUrl: "",
    license: "Pixabay",
    pageUrl: "",
    files: [],
    kind,
  };
}

const pageOf = (results: BrollResult[]): SearchPage => ({
  provider: "pixabay",
  results,
  page: 1,
  perPage: 15,
  totalResults: results.length,
  hasNext: false,
  rateLimitRemaining: null,
  attribution: { text: "", url: "" },
  cached: false,
});

describe("registry", () => {
  it("lists the built-in automatic sources and never tries manual ones", async () => {
    expect(autoSourceIds()).toEqual(expect.arrayContaining(["stock", "own"]));
    expect(autoSourceIds()).not.toContain("local");
    expect(getVisualSource("image")).toMatchObject({ label: "รูปของฉัน", manual: true });
    expect(await autoVisual({ id: "s", text: "x", visualHint: "local" }, base)).toBeUndefined();
  });

  it("tries the hinted source, then stock, skipping unavailable ones", async () => {
    const tried: string[] = [];
    const fake = (id: string, answer: boolean, available = true): VisualSource => ({
      id,
      label: id,
      kinds: ["video"],
      available: () => available,
      auto: async () => {
        tried.push(id);
        return answer ? { kind: "card", source: id, label: id } : undefined;
      },
    });
    registerVisualSource(fake("card", false));
    registerVisualSource(fake("stock", true));
    expect((await autoVisual({ id: "s", text: "x", visualHint: "card" }, base))?.source).toBe(
      "stock",
    );
    expect(tried).toEqual(["card", "stock"]);

    registerVisualSource(fake("card", true, false));
    tried.length = 0;
    await autoVisual({ id: "s", text: "x", visualHint: "card" }, base);
    expect(tried).toEqual(["stock"]);
    expect(autoSourceIds()).not.toContain("card");
  });

  it("passes on a failure only when no source found anything", async () => {
    registerVisualSource({
      id: "card",
      label: "card",
      kinds: ["video"],
      auto: async () => {
        throw pageError("invalid_output", "AI ตอบผิดรูปแบบ");
      },
    });
    registerVisualSource({ ...stock, auto: async () => undefined });
    await expect(
      autoVisual({ id: "s", text: "x", visualHint: "card" }, base),
    ).rejects.toMatchObject({
      code: "invalid_output",
    });
  });
});

describe("stock source", () => {
  it("needs a project folder", async () => {
    expect(await stock.auto!({ id: "s", text: "x", query: "coffee" }, base)).toBeUndefined();
  });

  it("takes the first fresh result at least as long as the scene, avoiding other clips' picks", async () => {
    const queries: unknown[] = [];
    const visual = await stock.auto!(
      { id: "s", text: "กาแฟ", query: "coffee" },
      {
        ...base,
        projectDir: "/p",
        neededSec: 6,
        usedKeys: new Set(["pixabay-used"]),
        avoidKeys: new Map([["pixabay-long-avoid", "อีกคลิป"]]),
        search: async (query) => {
          queries.push(query);
          return pageOf([hit("used", 9), hit("short", 3), hit("long-avoid", 9), hit("long", 7)]);
        },
        download: async (_dir, result) => downloaded(`/p/${result.id}.mp4`, 7),
      },
    );
    expect(queries[0]).toMatchObject({ query: "coffee", minDurationSec: 3, kind: "video" });
    expect(visual).toMatchObject({
      kind: "video",
      source: "stock",
      label: "By long",
      key: "pixabay-long",
      credit: creditLine(hit("long", 7)),
      durationSec: 7,
    });
  });

  it("downloads the finder's image pick as a still with a slow zoom", async () => {
    const stills: boolean[] = [];
    const finder: BrollFinder = {
      plan: async () => ({}),
      find: async () => ({ pick: { result: hit("pic", 0, "image"), found: "เจอ" }, errors: [] }),
    };
    const visual = await stock.auto!(
      { id: "s", text: "Starbucks สาขาใหม่", query: "coffee" },
      {
        ...base,
        projectDir: "/p",
        finder,
        download: async (_dir, _result, _job, _output, still) => {
          stills.push(still);
          return downloaded("/p/pic.jpg", 0);
        },
      },
    );
    expect(stills).toEqual([true]);
    expect(visual).toMatchObject({ kind: "image", motion: "zoom-in", found: "เจอ" });
  });

  it("raises the search error when the finder found nothing and only failed", async () => {
    const finder: BrollFinder = {
      plan: async () => ({}),
      find: async () => ({ errors: [pageError("no_key", "ยังไม่มี key")] }),
    };
    await expect(
      stock.auto!({ id: "s", text: "x", query: "coffee" }, { ...base, projectDir: "/p", finder }),
    ).rejects.toMatchObject({ code: "no_key" });
  });
});

describe("own footage", () => {
  const clips = [
    {
      id: "v1",
      name: "street.mp4",
      path: "/p/street.mp4",
      durationSec: 30,
      description: "ถนนตอนกลางคืน",
      tags: ["night", "street"],
    },
    {
      id: "v2",
      name: "cup.mp4",
      path: "/p/cup.mp4",
      durationSec: 20,
      description: "coffee cup latte",
      tags: ["cafe"],
      best: { start: 5, end: 9 },
    },
  ];

  it("picks the unused clip sharing most words, within its best window", () => {
    const visual = pickOwnVisual(
      { text: "a latte in a coffee cup" },
      { ownClips: clips, neededSec: 8 },
    );
    expect(visual).toMatchObject({
      source: "own",
      key: "own-v2@5",
      startSec: 5,
      durationSec: 4,
      label: "cup.mp4",
    });
    const again = pickOwnVisual(
      { text: "a latte in a coffee cup" },
      { ownClips: clips, neededSec: 2, usedKeys: new Set(["own-v2@5"]) },
    );
    expect(again).toBeUndefined();
  });
});

it("makes file visuals by extension", () => {
  expect(visualFromFile("/x/Photo.JPG", { width: 10, height: 20 })).toMatchObject({
    kind: "image",
    source: "image",
    motion: "zoom-in",
    label: "Photo.JPG",
  });
  expect(visualFromFile("C:\\clips\\a.mov", { durationSec: 5 })).toMatchObject({
    kind: "video",
    source: "local",
    label: "a.mov",
    durationSec: 5,
  });
});

describe("stock catalogues", () => {
  it("lists them in order with their switches stored as 1 or 0", () => {
    expect(stockSearchSources().map((source) => source.id)).toEqual([
      "pexels",
      "pixabay",
      "wikimedia",
      "openverse",
    ]);
    expect(stockSourceEnabled("wikimedia")).toBe(true);
    setStockSourceEnabled("wikimedia", false);
    expect(localStorage.getItem("zorvik.pref.broll.source.wikimedia")).toBe("0");
    expect(enabledStockSources("video").map((source) => source.id)).toEqual(["pexels", "pixabay"]);
    expect(enabledStockSources("image").map((source) => source.id)).toEqual([
      "pexels",
      "pixabay",
      "openverse",
    ]);
  });
});

it("estimates matte time", () => {
  expect(matteTimeEstimate(4)).toEqual({ gpuSec: 7, cpuSec: 20 });
});

it("tags a scene's b-roll slots", () => {
  expect(
    sceneBrollTags([
      { atSec: 75.4, filled: false },
      { atSec: 12, filled: true, matte: true },
      { atSec: 30, filled: true, skip: true },
    ]),
  ).toEqual([
    { text: "B-roll 0:12 ✓", tone: "cyan" },
    { text: "B-roll 1:15 ยังไม่ได้เลือก", tone: "orange" },
    { text: "Matte", tone: "green" },
  ]);
});
