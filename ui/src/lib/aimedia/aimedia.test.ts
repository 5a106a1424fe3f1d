import { afterEach, describe, expect, it, vi } from "vitest";
import type { BrollResult, SearchPage, SearchQuery } from "../../bridge/broll";
import { uninstallShell } from "../../bridge/testing";
import { fakeModel, modelAnswer } from "../../bridge/fakeModel.test-util";
import type { ModelRequest } from "../ai/calls";
import type { Project } from "../project/types";
import { phrase } from "../thai/fixtures.test-util";
import { planFromLine } from "../visuals";
import {
  brollFinder,
  checkCandidates,
  forgetVerdicts,
  heuristicVerdicts,
  usedStockKeys,
  verdictText,
} from "./broll";
import { designCard } from "./cards";
import { describeClips, summarizeFootage } from "./footage";
import {
  capMarks,
  dropOverlaps,
  findHighlights,
  marksScore,
  snapEdges,
  transcriptParts,
  wantedPerPart,
} from "./highlights";
import { creditLine, licenceAccepted, licenceText, pickMusicMood } from "./music";

afterEach(() => {
  uninstallShell();
  forgetVerdicts();
  vi.useRealTimers();
});

describe("cards", () => {
  it("sends back a bar chart whose bars are all 0", async () => {
    const model = fakeModel([
      {
        template: "bar-chart",
        title: "ยอดขาย",
        bars: [
          { label: "ก", value: 0 },
          { label: "ข", value: 0 },
        ],
        durationSec: 4,
      },
      { template: "stat", value: 30, suffix: "%", label: "ยอดขายโต", durationSec: 4 },
    ]);
    const card = await designCard({ context: "", line: "ยอดขายโต 30%", durationSec: 4 });
    expect(model.lastUserMessages()[1]).toContain("- $.bars: at least one value must be > 0");
    expect(model.requests()[0]).toMatchObject({ role: "fast", maxTokens: 900 });
    expect(card).toMatchObject({ fallback: false, spec: { template: "stat", value: 30 } });
  });

  it("falls back to a title card of the line cut below 60 characters", async () => {
    fakeModel(["not json", "still not json"]);
    const line = "ก".repeat(70);
    const card = await designCard({ context: "", line, durationSec: 5 });
    expect(card.fallback).toBe(true);
    const title = (card.spec as { title: string }).title;
    expect(title.endsWith("…")).toBe(true);
    expect(Array.from(title).length).toBeLessThanOrEqual(60);
    expect(card.spec.durationSec).toBe(5);
  });
});

describe("music", () => {
  it("refuses a keyword with a blank and keeps the hyphenated one", async () => {
    const model = fakeModel([
      { mood: "ชิล", tempo: "slow", keywords: ["lo fi"], reason: "เข้ากับคลิป" },
      {
        mood: "ชิล",
        tempo: "slow",
        keywords: ["Lo-Fi", "lo-fi", "chill"],
        picks: [{ trackId: "t1", reason: "ดี" }],
        reason: "เข้ากับคลิป",
      },
    ]);
    const result = await pickMusicMood({
      context: "",
      title: "",
      topic: "",
      spoken: [],
      beats: [],
      tracks: [{ id: "t1", path: "/m/a.mp3", title: "Calm" }],
    });
    expect(model.lastUserMessages()[1]).toContain(
      '- $.keywords: single English words only (got "lo fi")',
    );
    expect(result.keywords).toEqual(["lo-fi", "chill"]);
    expect(result.picks).toEqual([{ trackId: "t1", reason: "ดี" }]);
  });

  it("knows the licences and writes credit lines", () => {
    expect([
      licenceAccepted("by-sa", "music"),
      licenceAccepted("by-sa", "sfx"),
      licenceAccepted("cc0", "sfx"),
    ]).toEqual([true, false, true]);
    expect(licenceText("nc")).toBe("สัญญาอนุญาตนี้ไม่รองรับ");
    expect(
      creditLine({
        kind: "music",
        title: "Sunny",
        creator: "Ann",
        licenceLabel: "CC BY 4.0",
        licenceUrl: "https://l",
        landingUrl: "https://p",
      }),
    ).toBe('เพลง: "Sunny" โดย Ann · CC BY 4.0 https://l · ที่มา: Openverse https://p');
  });
});

describe("footage", () => {
  it("names a clip the summary left out", async () => {
    const clips = [
      { sourceId: "v1", name: "a.mp4", phrases: [phrase("v1#1", 0, 2, "สวัสดีครับ")] },
      { sourceId: "v2", name: "b.mp4", phrases: [phrase("v2#1", 0, 2, "ลาก่อนครับ")] },
    ];
    const model = fakeModel([
      { clips: [{ sourceId: "v1", summary: "ทักทาย", bestTakePhraseIds: ["v2#1"] }] },
      {
        clips: [
          { sourceId: "v2", summary: "ลา" },
          { sourceId: "v1", summary: "ทักทาย" },
        ],
      },
    ]);
    const result = await summarizeFootage({ context: "", clips });
    expect(model.lastUserMessages()[1]).toContain(
      '- $.clips[0].bestTakePhraseIds[0]: "v2#1" is not a phrase of v1',
    );
    expect(model.lastUserMessages()[1]).toContain('- $.clips: missing clip "v2"');
    expect(result.clips.map((clip) => clip.sourceId)).toEqual(["v1", "v2"]);
  });

  const describeReply = (request: ModelRequest) => {
    const id = /^- ([^\s·]+) ·/m.exec(request.messages[0]!.content)![1]!;
    return { clips: [{ id, description: `ภาพ ${id}`, tags: ["ก"], shot: "other", usable: true }] };
  };

  it("lists three descriptions and one failed clip when one clip fails twice", async () => {
    vi.useFakeTimers();
    const clips = ["a", "b", "c", "d"].map((id) => ({
      id,
      name: `${id}.mp4`,
      durationSec: 5,
      poster: `/p/${id}.jpg`,
    }));
    const llm = async (request: ModelRequest) => {
      if (request.messages[0]!.content.includes("- c ·"))
        throw { code: "network", message: "เน็ตหลุด" };
      return modelAnswer(JSON.stringify(describeReply(request)));
    };
    const progress: number[] = [];
    const pending = describeClips("", clips, { llm, onProgress: (p) => progress.push(p.done) });
    await vi.runAllTimersAsync();
    const result = await pending;
    expect(result.clips.map((clip) => clip.id).sort()).toEqual(["a", "b", "d"]);
    expect(result.failed).toEqual(["c"]);
    expect(result.stop).toBeUndefined();
    expect(result.failReason).toBe("เน็ตหลุด");
    expect(progress.at(-1)).toBe(4);
  });

  it("stops on an account problem and when most clips fail", async () => {
    const clips = ["a", "b", "c"].map((id) => ({ id, name: id, durationSec: 5 }));
    const account = await describeClips("", clips, {
      concurrency: 1,
      llm: async () => {
        throw { code: "no_key", message: "ยังไม่ได้ใส่ key" };
      },
    });
    expect(account.stop).toEqual({ code: "no_key", message: "ยังไม่ได้ใส่ key" });
    expect(account.failed).toEqual(["a", "b", "c"]);
    await expect(
      describeClips("", clips, {
        llm: async () => {
          throw { code: "no_vision", message: "ดูภาพไม่ได้" };
        },
      }),
    ).rejects.toMatchObject({ code: "no_vision" });
  });

  it("gives up on a call that takes too long", async () => {
    vi.useFakeTimers();
    const pending = describeClips("", [{ id: "a", name: "a", durationSec: 5 }], {
      clipRetries: 0,
      callTimeoutMs: 150_000,
      llm: () => new Promise(() => {}),
    });
    await vi.advanceTimersByTimeAsync(150_000);
    const result = await pending;
    expect(result.failed).toEqual(["a"]);
    expect(result.stop).toEqual({
      code: "timeout",
      message: "AI ดูภาพจากคลิปไม่สำเร็จ 1/1 คลิป: AI ไม่ตอบภายใน 3 นาที",
    });
  });
});

describe("highlights", () => {
  /** Sentences of `sec` seconds with pauses of `pause` between them. */
  const source = (id: string, count: number, sec: number, pause = 0.8) =>
    Array.from({ length: count }, (_, i) =>
      phrase(
        `${id}#${i + 1}`,
        i * (sec + pause),
        i * (sec + pause) + sec,
        `ประโยคที่ ${i + 1} จบแล้วครับ`,
      ),
    );

  it("asks each of three parts for up to 5 candidates when 5 are wanted", () => {
    expect(wantedPerPart(5, 1800, 30, 3)).toBe(5);
    expect(wantedPerPart(5, 40, 30, 3)).toBe(1);
  });

  it("cuts a long transcript into overlapping parts of one source each", () => {
    const long = source("v1", 3000, 4, 0.5);
    const parts = transcriptParts([...long, ...source("v2", 3, 4)], 60);
    expect(parts.length).toBeGreaterThan(2);
    expect(parts.at(-1)!.sourceId).toBe("v2");
    const [first, second] = parts;
    expect(second!.from).toBeLessThan(first!.to);
    expect(first!.to - second!.from).toBeGreaterThanOrEqual(120 - 5);
  });

  it("snaps edges to whole sentences within the length", () => {
    const list = [
      phrase("v1#1", 0, 3, "เรื่องแรกจบแล้วครับ"),
      phrase("v1#2", 4, 7, "เรื่องที่สองเริ่มตรงนี้ และ"),
      phrase("v1#3", 7.1, 10, "ต่อเนื่องกันไปจนจบครับ"),
      phrase("v1#4", 11, 14, "อีกเรื่องครับ"),
    ];
    const endings = new Map([
      ["v1#1", "complete" as const],
      ["v1#2", "open" as const],
      ["v1#3", "complete" as const],
      ["v1#4", "complete" as const],
    ]);
    // A segment that starts mid-sentence moves back to the sentence's start.
    expect(snapEdges(list, 2, 3, endings, { minSec: 3, maxSec: 20 })).toEqual([1, 3]);
    // One that ends on an open phrase takes the phrase that finishes it.
    expect(snapEdges(list, 0, 1, endings, { minSec: 3, maxSec: 20 })).toEqual([0, 2]);
  });

  it("caps the marks of a back-referencing opening and scores by the weights", () => {
    const capped = capMarks({ stop: 9, content: 8, engage: 8 }, "อย่างที่บอกไปเมื่อกี้", "open");
    expect(capped.marks).toEqual({ stop: 5, content: 5, engage: 8 });
    expect(marksScore(capped.marks)).toBe(58);
    expect(marksScore({ stop: 3, content: 9, engage: 9 })).toBe(50);
  });

  it("drops the worse of two overlapping candidates", () => {
    const h = (id: string, start: number, end: number, score: number) => ({
      id,
      sourceId: "v1",
      firstPhraseId: "",
      lastPhraseId: "",
      start,
      end,
      score,
      stop: 5,
      content: 5,
      engage: 5,
    });
    expect(
      dropOverlaps([h("a", 0, 30, 60), h("b", 10, 40, 70), h("c", 100, 130, 50)], 0.4).map(
        (x) => x.id,
      ),
    ).toEqual(["b", "c"]);
  });

  it("finds, ranks and falls back to the first pass when ranking fails", async () => {
    const phrases = [...source("v1", 12, 5), ...source("v2", 12, 5)];
    const scan = (request: ModelRequest) => {
      const text = request.messages[0]!.content;
      const id = /source (v\d)/.exec(text)![1]!;
      return {
        candidates: [
          {
            startId: `${id}#1`,
            endId: `${id}#5`,
            title: `ช่วง ${id}`,
            hookLine: "",
            reason: "ดี",
            stop: 8,
            content: 8,
            engage: 7,
          },
        ],
      };
    };
    const model = fakeModel([scan, scan, "broken", "broken"]);
    const result = await findHighlights({
      context: "",
      phrases,
      count: 3,
      auto: false,
      length: { minSec: 15, maxSec: 40, targetSec: 30 },
    });
    expect(
      model
        .requests()
        .slice(0, 2)
        .map((request) => request.role),
    ).toEqual(["fast", "fast"]);
    expect(model.requests()[2]!.role).toBe("reason");
    expect(result.highlights.map((h) => h.sourceId)).toEqual(["v1", "v2"]);
    expect(result.highlights[0]).toMatchObject({
      firstPhraseId: "v1#1",
      score: 78,
      title: "ช่วง v1",
    });
    expect(result.warnings).toEqual([
      "จัดอันดับรอบสุดท้ายไม่สำเร็จ ใช้คะแนนจากรอบแรกแทน",
      "พบช่วงที่ดีพอ 2 จาก 3 ช่วงที่ขอ",
    ]);
  });

  it("skips a part that fails and says so when nothing is found", async () => {
    fakeModel(["broken"]);
    const result = await findHighlights({
      context: "",
      phrases: source("v1", 5, 5),
      count: 3,
      auto: true,
      length: { minSec: 15, maxSec: 40, targetSec: 30 },
    });
    expect(result.warnings).toEqual([
      "อ่านช่วง 0:00–0:28 ไม่สำเร็จ ข้ามช่วงนี้ไป",
      "AI ไม่พบช่วงที่เด่นพอจะตัดเป็นคลิป ลองบอก AI ว่าอยากได้ช่วงแบบไหน แล้วหาใหม่",
    ]);
  });
});

describe("b-roll", () => {
  const result = (id: string, title: string, extra: Partial<BrollResult> = {}): BrollResult => ({
    id,
    provider: "pexels",
    previewUrl: "",
    thumbUrl: "",
    width: 1080,
    height: 1920,
    durationSec: 10,
    author: "A",
    authorUrl: "",
    license: "Pexels",
    pageUrl: "",
    files: [
      {
        link: "https://x/v.mp4",
        width: 1080,
        height: 1920,
        fps: 30,
        quality: "hd",
        fileType: "video/mp4",
      },
    ],
    kind: "video",
    title,
    tags: [],
    licenseUrl: "",
    shareAlike: false,
    site: "Pexels",
    ...extra,
  });

  it("judges by the title without AI and words its verdicts", () => {
    const verdicts = heuristicVerdicts({
      entities: [{ name: "iPhone 15", type: "product" }],
      level: "specific",
      candidates: [
        { key: "a", kind: "video", source: "pexels", title: "iphone 15 unboxing", tags: [] },
        { key: "b", kind: "video", source: "pexels", title: "phone", tags: [] },
      ],
    });
    expect(verdicts.map(verdictText)).toEqual([
      "ตรงเรื่อง: จากชื่อภาพ: มีคำว่า iPhone 15",
      "ไม่ตรง: จากชื่อภาพ: ไม่พบชื่อที่ต้องการ",
    ]);
    const neutral = heuristicVerdicts({
      entities: [],
      level: "generic",
      candidates: [{ key: "c", kind: "image", source: "x", title: "", tags: [] }],
    });
    expect(verdictText(neutral[0]!)).toBe("ยังไม่ได้ให้ AI ตรวจภาพ");
  });

  it("asks again without pictures when the model cannot see them, and remembers verdicts", async () => {
    const model = fakeModel([
      () => Promise.reject({ code: "no_vision", message: "ดูภาพไม่ได้" }),
      { verdicts: [{ n: 1, relevant: false, score: 9, reject: "person" }] },
    ]);
    const request = {
      context: "",
      line: "ร้านกาแฟ",
      mustShow: "",
      entities: [],
      level: "semi" as const,
      vision: true,
      candidates: [
        {
          key: "pexels-1",
          kind: "image" as const,
          source: "pexels",
          title: "barista",
          tags: [],
          picture: "/f.jpg",
        },
      ],
    };
    const first = await checkCandidates(request);
    expect(model.requests()[0]!.images).toEqual(["/f.jpg"]);
    expect(model.requests()[1]!.images).toBeUndefined();
    expect(first).toEqual({
      mode: "text",
      verdicts: [
        { relevant: false, score: 2, shows: "เห็นหน้าคนจริง", mode: "text", reject: "person" },
      ],
    });
    await checkCandidates({ ...request, vision: false });
    expect(model.requests()).toHaveLength(2);
  });

  it("takes a picture the channel used before only when nothing fresh fits, with the reuse note", async () => {
    // The model finds the coffee shop on topic and the street not, whatever their order.
    fakeModel([
      (request: ModelRequest) => ({
        verdicts: [
          ...request.messages[0]!.content.matchAll(/^(\d+)\. video .* title: (\S+)/gm),
        ].map((m) => ({
          n: Number(m[1]),
          relevant: m[2] === "coffee",
          score: m[2] === "coffee" ? 8 : 3,
          shows: m[2]!,
        })),
      }),
    ]);
    const searches: SearchQuery[] = [];
    const search = async (query: SearchQuery): Promise<SearchPage> => {
      searches.push(query);
      return {
        provider: "pexels",
        results:
          query.source === "pexels" && query.kind === "video"
            ? [result("1", "coffee shop"), result("2", "street")]
            : [],
        page: 1,
        perPage: 10,
        totalResults: 2,
        hasNext: false,
        rateLimitRemaining: null,
        attribution: { text: "", url: "" },
        cached: false,
      } as SearchPage;
    };
    const finder = brollFinder({ context: "", title: "", topic: "", vision: false, search });
    const found = await finder.find({
      id: "s1",
      line: "ร้านกาแฟเปิดใหม่",
      keyword: "ร้านกาแฟ",
      plan: {
        ...planFromLine({ line: "", query: "coffee shop" }),
        ladder: [{ query: "coffee shop", level: "generic" }],
      },
      used: new Set(),
      skip: new Set(),
      orientation: "portrait",
      neededSec: 3,
      output: { width: 1080, height: 1920 },
      avoid: new Map([["pexels-1", "คลิปเก่า"]]),
      kind: "video",
    });
    expect(found.pick?.result.id).toBe("1");
    expect(found.notes).toBe('ไม่พบภาพใหม่ที่ตรงเรื่อง จึงใช้ภาพที่ช่องนี้เคยใช้แล้ว · เคยใช้ใน "คลิปเก่า" แล้ว');
    expect(searches.find((query) => query.source === "pexels")).toMatchObject({
      kind: "video",
      perPage: 10,
      minDurationSec: 2,
    });
  });

  it("collects the stock keys of the channel's other clips", () => {
    const project = (id: string, channelId: string, key: string) =>
      ({
        id,
        channelId,
        title: `โปรเจกต์ ${id}`,
        clips: [{ id: "c1", broll: [{ asset: { kind: "stock", key } }] }],
      }) as unknown as Project;
    const used = usedStockKeys(
      [
        project("p1", "ch", "pexels-9"),
        project("p2", "other", "pexels-8"),
        project("p3", "ch", "pixabay-7"),
      ],
      "ch",
      { projectId: "p3", clipId: "c1" },
    );
    expect([...used]).toEqual([["pexels-9", "โปรเจกต์ p1"]]);
  });
});
