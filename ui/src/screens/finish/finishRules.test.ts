// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ModelRequest } from "../../bridge/llm";
import type { BrollEntry } from "../../lib/broll/layers";
import type { ClipVoiceFx } from "../../lib/popups";
import type { Clip, Ratio } from "../../lib/project/types";
import {
  clearLineEffect,
  keepSuggestions,
  lineEffect,
  lineFile,
  listenExcerpt,
  partText,
  pickClip,
  preRenderSummary,
  pressWord,
  respanLineEffect,
  sectionAnchor,
  setLineEffect,
  shownRatio,
  suggestVoiceFx,
  talkingHeadLines,
  voiceFxLines,
  voiceFxUserMessage,
  voiceoverLines,
  type SpokenLine,
} from "./finishRules";

const w = (text: string, start: number, end: number) => ({ text, start, end, type: "word" });

describe("clip, ratio and section", () => {
  const clip = (id: string, edit: boolean) =>
    ({ id, ...(edit ? { board: { scenes: [], plans: [] } } : {}) }) as unknown as Clip;

  it("picks the asked clip, else the first with an edit, else the first", () => {
    const clips = [clip("a", false), clip("b", true)];
    expect(pickClip(clips, "a")?.id).toBe("a");
    expect(pickClip(clips, "gone")?.id).toBe("b");
    expect(pickClip([clip("x", false)], null)?.id).toBe("x");
  });

  it.each<[Ratio | null, Ratio[], Ratio]>([
    ["1:1", ["9:16", "1:1"], "1:1"],
    ["1:1", ["9:16", "16:9"], "9:16"],
    [null, [], "4:5"],
  ])("shown ratio %s of %j → %s", (chosen, ratios, expected) => {
    expect(shownRatio(chosen, ratios, "4:5")).toBe(expected);
  });

  it.each([
    ["voiceFx", "finish-voicefx"],
    ["look", "finish-look"],
    ["nothing", null],
    ["toString", null],
    [null, null],
  ])("section %s → %s", (query, anchor) => {
    expect(sectionAnchor(query)).toBe(anchor);
  });
});

describe("spoken lines of a talking-head board", () => {
  const words = {
    f1: [
      w("ก", 1.0, 1.2),
      w("ข", 1.3, 1.5),
      // 0.5 s pause: a new line.
      w("ค", 2.0, 2.2),
      w("ง", 2.3, 2.5),
      // Cut out of the board.
      w("จ", 3.0, 3.2),
    ],
    f2: [w("ฉ", 0.1, 0.3)],
  };
  const plans = [
    {
      sceneId: "s1",
      outStart: 0,
      ranges: [
        { source: "f1", start: 0.9, end: 2.6 },
        { source: "f2", start: 0, end: 0.4 },
      ],
    },
  ];

  it("splits on pauses and source changes, keys by the first word, maps to output times", () => {
    const lines = talkingHeadLines(plans, words);
    expect(lines.map((l) => [l.key, l.text, l.start, l.end])).toEqual([
      ["s1:f1:1.00", "กข", 0.1, 0.6],
      ["s1:f1:2.00", "คง", 1.1, 1.6],
      ["s1:f2:0.10", "ฉ", 1.8, 2.0],
    ]);
  });

  it("ends a line before it would pass 4 s", () => {
    const many = { f1: Array.from({ length: 12 }, (_, i) => w(`w${i}`, i * 0.4, i * 0.4 + 0.3)) };
    const lines = talkingHeadLines(
      [{ sceneId: "s", outStart: 0, ranges: [{ source: "f1", start: 0, end: 5 }] }],
      many,
    );
    expect(lines.map((l) => l.words!.length)).toEqual([10, 2]);
  });

  it("voice-over lines leave out creator-spoken and empty scenes and count missing voices", () => {
    const board = {
      scenes: [
        { id: "a", text: "สวัสดี", voice: { path: "/v/a.mp3", durationSec: 1 } },
        { id: "b", text: "พูดเอง", selfVoice: true },
        { id: "c", text: "  " },
        { id: "d", text: "ยังไม่มีเสียง" },
      ],
      gapSec: 0.25,
      tailSec: 0.6,
      warnings: [],
      createdAt: 0,
    };
    const { lines, missing } = voiceoverLines(board);
    expect(lines.map((l) => [l.key, l.file, l.start, l.end])).toEqual([
      ["a", "/v/a.mp3", 0.15, 1.15],
    ]);
    expect(missing).toBe(1);
  });
});

describe("voice effects on a line", () => {
  const line: SpokenLine = {
    key: "s1:f1:1.00",
    sceneId: "s1",
    text: "หนึ่งสองสามสี่ห้า",
    start: 0,
    end: 2.5,
    words: ["หนึ่ง", "สอง", "สาม", "สี่", "ห้า"].map((text, i) => ({
      text,
      source: "f1",
      start: 1 + i * 0.5,
      end: 1.4 + i * 0.5,
      outStart: i * 0.5,
      outEnd: i * 0.5 + 0.4,
    })),
  };
  const other: ClipVoiceFx = {
    id: "o",
    sceneId: "s1",
    effect: "robot",
    span: { source: "f1", start: 10, end: 11 },
  };
  const opts = { now: 0, random: () => 0 };

  it("words 2-4 get an effect; ไม่ใส่ then removes only that line's effect", () => {
    const pick = pressWord(pressWord(null, 1), 3);
    expect(pick).toEqual({ from: 1, to: 3 });
    const set = setLineEffect([other], line, "echo", pick, opts);
    const mine = lineEffect(set, line)!;
    expect(mine).toMatchObject({ effect: "echo", span: { source: "f1", start: 1.5, end: 2.9 } });
    expect(mine.id).toBe("vfx-0-0000");
    expect(partText(mine, line)).toBe("(“สองสามสี่”)");
    expect(clearLineEffect(set, line)).toEqual([other]);
  });

  it("a new effect keeps the current words, replacing the old one", () => {
    const first = setLineEffect([], line, "echo", { from: 2, to: 2 }, opts);
    const second = setLineEffect(first, line, "phone", null, opts);
    expect(second).toHaveLength(1);
    expect(second[0]).toMatchObject({ effect: "phone", span: { start: 2, end: 2.4 }, text: "สาม" });
    expect(partText(respanLineEffect(second, line, { from: 0, to: 4 })[0], line)).toBeNull();
  });

  it("a third press starts a new one-word pick", () => {
    expect(pressWord({ from: 1, to: 3 }, 4)).toEqual({ from: 4, to: 4 });
    expect(pressWord({ from: 3, to: 3 }, 0)).toEqual({ from: 0, to: 3 });
  });

  it("a line without words matches only a whole-scene effect", () => {
    const vo: SpokenLine = { key: "a", sceneId: "a", text: "x", start: 0, end: 1, file: "/v.mp3" };
    const list: ClipVoiceFx[] = [
      { id: "1", sceneId: "a", effect: "deep", span: { source: "f1", start: 0, end: 1 } },
      { id: "2", sceneId: "a", effect: "hall" },
    ];
    expect(lineEffect(list, vo)?.id).toBe("2");
  });

  it.each([
    ["a single 0.2 s word plays 0.4 s", { from: 0, to: 0 }, 0.2, { start: 0.95, duration: 0.4 }],
    ["a pick starts 0.05 s early", { from: 1, to: 2 }, 0.4, { start: 1.45, duration: 1.05 }],
    ["without a pick the whole line plays", null, 0.4, { start: 0.95, duration: 2.55 }],
  ] as const)("listening: %s", (_, pick, length, expected) => {
    const l = {
      ...line,
      words: line.words!.map((x) => ({ ...x, end: x.start + length })),
    };
    expect(listenExcerpt(l, pick)).toEqual(expected);
  });

  it("listening never starts below 0 and a wordless line plays from 0 within bounds", () => {
    const early = { ...line, words: [{ ...line.words![0]!, start: 0.01, end: 0.1 }] };
    expect(listenExcerpt(early, null)).toEqual({ start: 0, duration: 0.4 });
    expect(listenExcerpt({ key: "a", sceneId: "a", text: "", start: 2, end: 9 }, null)).toEqual({
      start: 0,
      duration: 3,
    });
  });

  it("finds the file: a relative source path joins the project folder with its separator", () => {
    const paths = (p: string) => () => p;
    expect(lineFile(line, paths("media/a.mp4"), "/home/p")).toBe("/home/p/media/a.mp4");
    expect(lineFile(line, paths("media\\a.mp4"), "C:\\p")).toBe("C:\\p\\media\\a.mp4");
    expect(lineFile(line, paths("/abs/a.mp4"), "/home/p")).toBe("/abs/a.mp4");
    expect(lineFile(line, () => undefined, "/home/p")).toBeNull();
  });
});

describe("AI voice-effect suggestions", () => {
  const lines: SpokenLine[] = Array.from({ length: 5 }, (_, i) => ({
    key: `k${i}`,
    sceneId: `s${i}`,
    text: `บรรทัด   ${i}`,
    start: i,
    end: i + 1,
  }));
  const sent = voiceFxLines(lines, (id) => (id === "s0" ? "HOOK" : "POINT"));

  it("keeps known lines and effects, the first per line, in line order, at most three", () => {
    const kept = keepSuggestions(sent, [
      { line: "L3", effect: "ECHO", reason: "คิดในใจ" },
      { line: "L3", effect: "phone", reason: "ซ้ำ" },
      { line: "L9", effect: "echo" },
      { line: "L2", effect: "laser" },
      { line: "L1", effect: "robot" },
      { line: "L5", effect: "deep" },
      { line: "L4", effect: "hall" },
    ]);
    expect(kept.map((s) => [s.line.key, s.effect, s.reason])).toEqual([
      ["k0", "robot", "AI เครื่องจักร"],
      ["k2", "echo", "คิดในใจ"],
      ["k3", "hall", "ห้องใหญ่ บนเวที"],
    ]);
  });

  it("sends the effect list and the lines with their beat, white space folded", () => {
    const text = voiceFxUserMessage(sent.slice(0, 1));
    expect(text.split("\n")).toEqual([
      "Effect ids:",
      "- echo: ก้อง — เสียงในหัว คิดในใจ",
      "- phone: โทรศัพท์ — อ่านแชต คุยโทรศัพท์",
      "- megaphone: โทรโข่ง — วิทยุ ประกาศ",
      "- hall: ห้องโถง — ห้องใหญ่ บนเวที",
      "- whisper: กระซิบ — ความลับ",
      "- chipmunk: เสียงเล็ก — ตลก เสียงสูง",
      "- deep: เสียงทุ้ม — ขึงขัง ตัวร้าย",
      "- robot: หุ่นยนต์ — AI เครื่องจักร",
      "- underwater: ในน้ำ — อู้อี้ มึน ๆ",
      "",
      "Spoken lines in order (id · beat · text):",
      "- L1 · HOOK · บรรทัด 0",
    ]);
  });
});

describe("the voice-effect request", () => {
  const lines: SpokenLine[] = [
    { key: "a", sceneId: "s1", text: "คิดในใจว่า", start: 0, end: 1 },
    { key: "b", sceneId: "s2", text: "หัวหน้าตะโกน", start: 1, end: 2 },
  ];
  const answer = (text: string) => ({
    text,
    inputTokens: 1,
    outputTokens: 1,
    model: "m",
    provider: "p",
    stopReason: null,
    truncated: false,
  });

  it("goes to the fast model with the schema line, and keeps what can be applied", async () => {
    const sent: ModelRequest[] = [];
    const long = "ก".repeat(120);
    const kept = await suggestVoiceFx(lines, (id) => (id === "s1" ? "HOOK" : "POINT"), "# ช่อง", {
      llm: async (request) => {
        sent.push(request);
        return answer(
          JSON.stringify({
            suggestions: [
              { line: "L2", effect: "Megaphone", reason: long },
              { line: "L2", effect: "echo" },
            ],
          }),
        );
      },
    });
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ role: "fast", maxTokens: 500, json: true });
    expect(sent[0]!.system).toContain("## Task (voice-fx)");
    expect(sent[0]!.system).toContain(
      '{ "suggestions": [ { "line": string (line id), "effect": one of the effect ids, "reason": string (≤ 60 chars, Thai) } ] }\n0–3 entries. An empty list is the usual, correct answer.',
    );
    expect(sent[0]!.messages[0]!.content).toContain("- L1 · HOOK · คิดในใจว่า");
    expect(kept).toHaveLength(1);
    expect(kept[0]).toMatchObject({ effect: "megaphone", line: { key: "b" } });
    expect(kept[0]!.reason.length).toBeLessThanOrEqual(80);
  });

  it("sends an answer with an over-long line id back, then fails", async () => {
    let calls = 0;
    const bad = JSON.stringify({ suggestions: [{ line: "L".repeat(81), effect: "echo" }] });
    await expect(
      suggestVoiceFx(lines, () => "", "", {
        llm: async () => {
          calls += 1;
          return answer(bad);
        },
      }),
    ).rejects.toMatchObject({ name: "PipelineError" });
    expect(calls).toBe(2);
  });
});

describe("the check before a render", () => {
  const plans = [
    {
      sceneId: "s1",
      outStart: 0,
      ranges: [
        { source: "f1", start: 0, end: 2 },
        { source: "f1", start: 5, end: 9 },
      ],
    },
  ];
  const slot = (id: string, offset: number, extra: Partial<BrollEntry>): BrollEntry => ({
    id,
    sceneId: "s1",
    keyword: id,
    query: id,
    offsetSec: offset,
    durationSec: 2,
    zoom: 1.15,
    ...extra,
  });
  const asset = { kind: "stock" as const, path: "/b.mp4" } as BrollEntry["asset"];

  it("has no headline without slots", () => {
    expect(preRenderSummary([], plans).headline).toBeNull();
  });

  it("counts ready and missing slots; matte only with 0.8 s inside one cut range", () => {
    const summary = preRenderSummary(
      [
        slot("a", 0.5, { asset, matte: true }), // 1.5 s inside the first range
        slot("b", 1.5, { asset, matte: true }), // 0.5 s before the cut: not counted
        slot("c", 3, {}),
      ],
      plans,
    );
    expect(summary.headline).toBe("1 ช่วงยังไม่มี B-roll จะใช้ภาพคนพูดแทน (พร้อม 2/3)");
    // 1.5 s × 30 = 45 frames: ceil(45 / 20 + 0.4) = 3, ceil(45 / 6) = 8.
    expect(summary.matteLine).toBe(
      "Matte (คนพูดอยู่หน้า B-roll) 1 ช่วง รวม 1.5 วิ · ตัดต่อนานขึ้นประมาณ 3 วิ ถ้ามีการ์ดจอ (ไม่มีการ์ดจอ ~8 วิ)",
    );
  });

  it("offers matte when none uses it but a slot could", () => {
    const summary = preRenderSummary([slot("a", 2.5, { asset })], plans);
    expect(summary.headline).toBe("B-roll 1/1 พร้อม");
    expect(summary.matteLine).toBe('Matte ปิดอยู่ · 1 ช่วงให้คนพูดอยู่หน้า B-roll ได้ (กดชิป "Matte" ที่ช่วงนั้น)');
  });
});
