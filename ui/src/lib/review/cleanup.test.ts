// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { PlanScene, SmoothRequest, TrimRequest } from "../cut";
import { talk, transcript, w } from "../cut/testFixtures";
import { buildPhrases, findRetakes } from "../thai";
import type { Channel, Clip, Word } from "../project/types";
import { defaultChannel } from "../project/defaults";
import type { ModelAnswer, ModelRequest } from "../ai";
import { PipelineError } from "../ai";
import {
  bridgeSafeDrops,
  cutReport,
  cutSummary,
  dropReason,
  estimateText,
  learnTerm,
  levelEstimates,
  pairToCorrection,
  parseRulesText,
  parseTermPairs,
  recognitionPrompt,
  restoreRanges,
  reviewMap,
  rulesText,
  scenesLeftEmpty,
  selectionToCuts,
  smoothPlaces,
  smoothStep,
  suggestFillerCuts,
  suggestRetakes,
  summarizeFillerCuts,
  trimStep,
  trimUserMessage,
  whisperFillerHint,
} from ".";

/** A source, its phrases and a board of one scene per sentence. */
function speech(sentences: string[][], sourceId = "v1") {
  const words = talk(sentences);
  const transcripts = { [sourceId]: transcript(words, words[words.length - 1]!.end + 1) };
  const phrases = buildPhrases(words, sourceId);
  return { words, transcripts, phrases };
}

const clip = (tightness?: Clip["tightness"]): Clip =>
  ({ id: "c1", title: "คลิป", scenes: [], ratios: ["9:16"], tightness }) as unknown as Clip;

const scene = (id: string, beat: string, keepPhraseIds: string[], kind?: string): PlanScene => ({
  id,
  beat,
  keepPhraseIds,
  ...(kind ? { kind } : {}),
});

const channel = (): Channel => defaultChannel("ch1", "ช่อง", "ช", ["#000000", "#111111"]);

/** A scripted model answering each request in turn, recording what it was asked. */
function model(...texts: string[]) {
  const requests: ModelRequest[] = [];
  let next = 0;
  const llm = async (request: ModelRequest): Promise<ModelAnswer> => {
    requests.push(request);
    return {
      text: texts[next++] ?? "{}",
      inputTokens: 10,
      outputTokens: 5,
      model: "fake",
      provider: "fake",
      stopReason: "end_turn",
      truncated: false,
    };
  };
  return { llm, requests };
}

describe("review map and selections", () => {
  const s = speech([
    ["วันนี้", "เรา", "จะ", "มา", "คุย", "กัน"],
    ["เรื่อง", "กาแฟ", "ดริป", "ครับ"],
  ]);
  const scenes = [
    scene("sc1", "HOOK", [s.phrases[0]!.id]),
    scene("sc2", "เนื้อหา", [s.phrases[1]!.id]),
  ];
  const ctx = (tightness?: Clip["tightness"]) => ({
    phrases: s.phrases,
    transcripts: s.transcripts,
    clip: clip(tightness),
    channel: channel(),
  });

  it("hears every kept word and gives manual cuts their reason", () => {
    const full = reviewMap(scenes, null, ctx());
    expect(full.total).toBe(10);
    expect(full.heard).toBe(10);
    expect(full.scenes.map((x) => x.number)).toEqual([1, 2]);

    const cut = reviewMap(
      scenes,
      null,
      ctx({
        level: 2,
        manual: [{ sourceId: "v1", firstWord: 1, lastWord: 2, text: "เราจะ", reason: "ไม่จำเป็น" }],
      }),
    );
    const words = cut.scenes[0]!.lines[0]!.words;
    expect(words.filter((x) => !x.heard).map((x) => x.text)).toEqual(["เรา", "จะ"]);
    expect(words[1]!.cut).toEqual({
      kind: "manual",
      label: "ลบในข้อความ",
      reason: "ลบเอง · ไม่จำเป็น",
    });
    expect(words[3]!.outAt).toBeGreaterThan(words[0]!.outAt!);
  });

  it("turns a selection into cuts and names the scenes it would empty", () => {
    const map = reviewMap(scenes, null, ctx());
    const ids = ["v1:1", "v1:2", "v1:4"];
    expect(selectionToCuts(map, ids, s.transcripts)).toEqual([
      { sourceId: "v1", firstWord: 1, lastWord: 2, text: "เราจะ", by: "me" },
      { sourceId: "v1", firstWord: 4, lastWord: 4, text: "คุย", by: "me" },
    ]);
    const second = map.scenes[1]!.lines[0]!.words.map((x) => x.id);
    expect(scenesLeftEmpty(map, [...ids, ...second])).toEqual([2]);
  });

  it("splits a manual cut around a restored word and keeps restored fillers out", () => {
    const state = restoreRanges(
      {
        level: 3,
        manual: [{ sourceId: "v1", firstWord: 0, lastWord: 4, text: "วันนี้เราจะมาคุย", by: "me" }],
        smooth: { dropped: [{ sourceId: "v1", firstWord: 2, lastWord: 2 }], at: 1 },
        trim: { targetSec: 10, dropped: [{ phraseId: s.phrases[0]!.id }], at: 1 },
      },
      [{ sourceId: "v1", firstWord: 2, lastWord: 2 }],
      {
        transcripts: s.transcripts,
        phrases: s.phrases,
        cut: { removeFillers: true, fillerWords: [], stutters: "off" },
      },
    );
    expect(state.manual?.map((c) => [c.firstWord, c.lastWord, c.text])).toEqual([
      [0, 1, "วันนี้เรา"],
      [3, 4, "มาคุย"],
    ]);
    expect(state.smooth?.dropped).toEqual([]);
    expect(state.trim?.dropped).toEqual([]);
    expect(state.keep).toBeUndefined();
  });
});

describe("review map of a transcript in pieces", () => {
  // Words as a speech engine may write them: a Thai word cut into pieces, a word followed by its
  // ๆ as a sliver of 3 ms.
  const pieces = (): Word[] => [
    w("ร้าน", 0.5, 0.8),
    w("กา", 0.85, 1.0),
    w("แฟ", 1.0, 1.2),
    w("นี้", 1.25, 1.5),
    w("อร่อย", 1.55, 1.9),
    w("มาก", 1.95, 2.2),
    w("ๆ", 2.2, 2.203),
    w("ครับ", 2.25, 2.6),
  ];
  const mapOf = (words: Word[], tightness: Clip["tightness"]) => {
    const transcripts = { v1: transcript(words, 4) };
    const phrases = buildPhrases(words, "v1");
    const scenes = [
      scene(
        "sc1",
        "เนื้อหา",
        phrases.map((p) => p.id),
      ),
    ];
    const ctx = { phrases, transcripts, channel: channel(), clip: clip(tightness) };
    return { map: reviewMap(scenes, null, ctx), transcripts };
  };
  const shown = (map: ReturnType<typeof reviewMap>) =>
    map.scenes[0]!.lines.flatMap((l) => l.words).map((d) => [d.id, d.to, d.text, d.heard]);

  it.each([
    [
      "every piece heard",
      pieces(),
      { level: 1 },
      [
        ["v1:0", 0, "ร้าน", true],
        ["v1:1", 2, "กาแฟ", true],
        ["v1:3", 3, "นี้", true],
        ["v1:4", 4, "อร่อย", true],
        ["v1:5", 6, "มากๆ", true],
        ["v1:7", 7, "ครับ", true],
      ],
    ],
    [
      // The plan still plays the 3 ms sliver ๆ, but not the word it belongs to.
      "a dropped word whose sliver still plays",
      pieces(),
      { level: 3, smooth: { dropped: [{ sourceId: "v1", firstWord: 5, lastWord: 5 }], at: 1 } },
      [
        ["v1:0", 0, "ร้าน", true],
        ["v1:1", 2, "กาแฟ", true],
        ["v1:3", 3, "นี้", true],
        ["v1:4", 4, "อร่อย", true],
        ["v1:5", 6, "มากๆ", false],
        ["v1:7", 7, "ครับ", true],
      ],
    ],
    [
      // Two pieces both under 5 ms: either one playing is enough.
      "a word of slivers only",
      [w("ร้าน", 0.5, 0.8), w("กา", 0.85, 0.853), w("แฟ", 0.853, 0.855), w("ดี", 0.9, 1.2)],
      { level: 1 },
      [
        ["v1:0", 0, "ร้าน", true],
        ["v1:1", 2, "กาแฟ", true],
        ["v1:3", 3, "ดี", true],
      ],
    ],
    [
      // An older manual cut of one piece keeps that piece apart, struck out.
      "a manual cut over one piece",
      pieces(),
      { level: 1, manual: [{ sourceId: "v1", firstWord: 2, lastWord: 2, text: "แฟ" }] },
      [
        ["v1:0", 0, "ร้าน", true],
        ["v1:1", 1, "กา", true],
        ["v1:2", 2, "แฟ", false],
        ["v1:3", 3, "นี้", true],
        ["v1:4", 4, "อร่อย", true],
        ["v1:5", 6, "มากๆ", true],
        ["v1:7", 7, "ครับ", true],
      ],
    ],
  ])("groups the pieces into Thai words: %s", (_name, words, tightness, expected) => {
    const { map } = mapOf(words, tightness);
    expect(shown(map)).toEqual(expected);
    expect([map.heard, map.total]).toEqual([expected.filter((e) => e[3]).length, expected.length]);
  });

  it("gives the cut word its reason, its output time when heard, and cuts all its pieces", () => {
    const { map, transcripts } = mapOf(pieces(), {
      level: 3,
      smooth: {
        dropped: [{ sourceId: "v1", firstWord: 5, lastWord: 5, reason: "ไม่จำเป็น" }],
        at: 1,
      },
    });
    const words = map.scenes[0]!.lines.flatMap((l) => l.words);
    expect(words[4]!.cut).toEqual({ kind: "smooth", label: "AI ตัดให้ลื่น", reason: "ไม่จำเป็น" });
    expect(words[1]!.outAt).toBeGreaterThan(words[0]!.outAt!);
    expect(selectionToCuts(map, ["v1:1"], transcripts)).toEqual([
      { sourceId: "v1", firstWord: 1, lastWord: 2, text: "กาแฟ", by: "me" },
    ]);
  });

  it("suggests a hesitation sound written in two pieces", () => {
    const words = [
      w("ร้าน", 0.5, 0.8),
      w("นี้", 0.85, 1.1),
      w("เอ", 1.3, 1.45),
      w("่อ", 1.45, 1.6),
      w("อร่อย", 1.8, 2.2),
      w("มาก", 2.25, 2.6),
    ];
    const keeps = channel();
    keeps.rules = { ...keeps.rules, removeFillers: false };
    const transcripts = { v1: transcript(words, 4) };
    const phrases = buildPhrases(words, "v1");
    const scenes = [
      scene(
        "sc1",
        "เนื้อหา",
        phrases.map((p) => p.id),
      ),
    ];
    const map = reviewMap(scenes, null, {
      phrases,
      transcripts,
      channel: keeps,
      clip: clip({ level: 1 }),
    });
    expect(shown(map).map((d) => d[2])).toEqual(["ร้าน", "นี้", "เอ่อ", "อร่อย", "มาก"]);
    const found = suggestFillerCuts(map, transcripts);
    expect(found.map((c) => [c.firstWord, c.lastWord, c.reason])).toEqual([[2, 3, "เสียง เอ่อ/อืม"]]);
  });
});

describe("cut report and level estimates", () => {
  it("lists manual and filler cuts with context, the trimmed sentences and a summary", () => {
    const words: Word[] = [
      w("สวัสดี", 0.5, 0.9),
      w("เอ่อ", 1.0, 1.4),
      w("วันนี้", 1.5, 1.9),
      w("มา", 2.0, 2.4),
      w("ชิม", 2.5, 2.9),
      w("กาแฟ", 3.0, 3.4),
      w("ครับ", 3.5, 3.9),
      w("ร้าน", 5.0, 5.4),
      w("นี้", 5.5, 5.9),
      w("เปิด", 6.0, 6.4),
      w("ใหม่", 6.5, 6.9),
    ];
    const transcripts = { v1: transcript(words, 8) };
    const phrases = buildPhrases(words, "v1");
    expect(phrases).toHaveLength(2);
    const scenes = [
      scene("sc1", "HOOK", [phrases[0]!.id]),
      scene("sc2", "เนื้อหา", [phrases[1]!.id]),
    ];
    const report = cutReport(scenes, {
      phrases,
      transcripts,
      channel: channel(),
      clip: clip({
        level: 5,
        manual: [{ sourceId: "v1", firstWord: 4, lastWord: 4, text: "ชิม", by: "me" }],
        trim: {
          targetSec: 3,
          dropped: [{ phraseId: phrases[1]!.id, reason: "ซ้ำกับฉากแรก" }],
          at: 1,
        },
      }),
    });
    const items = report.scenes[0]!.items;
    expect(items.map((i) => [i.kind, i.text])).toEqual([
      ["filler", "เอ่อ"],
      ["manual", "ชิม"],
    ]);
    expect(items[1]).toMatchObject({
      before: "สวัสดีวันนี้มา",
      after: "กาแฟครับ",
      reason: "ลบเอง",
      sec: 0.4,
    });
    expect(report.scenes[1]!.items).toEqual([
      expect.objectContaining({
        key: `trim:${phrases[1]!.id}`,
        kind: "sentence",
        reason: "ซ้ำกับฉากแรก",
      }),
    ]);
    expect(report).toMatchObject({ words: 2, sentences: 1 });
    expect(cutSummary(report)).toMatch(/^ตัดคำ 2 จุด · (ช่วงเงียบ \d+ จุด \(\d+ วิ\) · )?1 ประโยค$/);
    expect(cutSummary({ scenes: [], words: 0, sentences: 0, pauses: 0, pauseSec: 0 })).toBe(
      "ไม่มีอะไรถูกตัด",
    );
  });

  it("estimates each level, tighter levels never longer", () => {
    const s = speech([
      ["หนึ่ง", "สอง", "สาม"],
      ["สี่", "ห้า", "หก"],
    ]);
    const scenes = [scene("sc1", "HOOK", [s.phrases[0]!.id, s.phrases[1]!.id])];
    const estimates = levelEstimates(scenes, {
      phrases: s.phrases,
      transcripts: s.transcripts,
      channel: channel(),
      clip: clip(),
    });
    expect(estimates.map((e) => e.level)).toEqual([1, 2, 3, 4, 5]);
    for (let i = 1; i < estimates.length; i++) {
      expect(estimates[i]!.afterSec).toBeLessThanOrEqual(estimates[i - 1]!.afterSec + 1e-9);
      expect(estimates[i]!.beforeSec).toBe(estimates[0]!.beforeSec);
    }
    expect(
      estimateText({
        level: 2,
        beforeSec: 65.2,
        afterSec: 48.4,
        cutSec: 16.8,
        cuts: 12,
        ranges: 3,
      }),
    ).toBe("1:05 → 0:48 (ตัด 17 วิ, 12 จุด)");
  });
});

describe("suggestions", () => {
  it("suggests heard fillers and stutters, never emptying a scene", () => {
    const words: Word[] = [
      w("กาแฟ", 0.5, 0.8),
      w("กาแฟ", 0.85, 1.15),
      w("ดี", 1.2, 1.6),
      w("เอ่อ", 1.7, 2.1),
      w("มาก", 2.2, 2.6),
      w("เอ่อ", 4.0, 4.4),
    ];
    const transcripts = { v1: transcript(words, 6) };
    const phrases = buildPhrases(words, "v1");
    const scenes = phrases.map((p, i) => scene(`sc${i + 1}`, "เนื้อหา", [p.id]));
    // The channel keeps its fillers: the suggestions are the creator's to take.
    const keeps = channel();
    keeps.rules = { ...keeps.rules, removeFillers: false };
    const ctx = { phrases, transcripts, channel: keeps, clip: clip({ level: 1 }) };
    const map = reviewMap(scenes, null, ctx);
    const found = suggestFillerCuts(map, transcripts);
    expect(found.map((c) => [c.firstWord, c.lastWord, c.reason])).toEqual([
      [0, 0, "พูดซ้ำทันที"],
      [3, 3, "เสียง เอ่อ/อืม"],
    ]);
    expect(summarizeFillerCuts(found)).toBe("AI ลบ 2 จุดแล้ว · คำติดปาก 1 · พูดซ้ำ 1");
    expect(summarizeFillerCuts([])).toBe("AI ดูแล้ว ไม่มีคำที่ควรลบ");
    expect(whisperFillerHint({ v1: { model: "whisper-large-v3" } })).toBe(
      "ไม่พบ · Whisper ไม่เขียน เอ่อ/อืม — ลอง ElevenLabs Scribe",
    );
    expect(whisperFillerHint({ v1: { model: "scribe_v1" } })).toBeNull();
  });

  it("keeps the last fluent take of a line said three times", () => {
    const s = speech([
      ["ร้าน", "นี้", "เปิด", "มา"],
      ["ร้าน", "นี้", "เปิด", "มา", "สิบ", "ปี"],
      ["ร้าน", "นี้", "เปิด", "มา", "สิบ", "ปี", "แล้ว", "ครับ"],
    ]);
    const scenes = [
      scene(
        "sc1",
        "เนื้อหา",
        s.phrases.map((p) => p.id),
      ),
    ];
    const map = reviewMap(scenes, null, {
      phrases: s.phrases,
      transcripts: s.transcripts,
      channel: channel(),
      clip: clip({ level: 1 }),
    });
    const hints = findRetakes(s.phrases).groups;
    const result = suggestRetakes(map, s.phrases, s.transcripts, hints);
    expect(result.drops.map((d) => [d.firstWord, d.reason])).toEqual([
      [0, "เทคซ้ำ · เก็บรอบ “ร้านนี้เปิดมาสิบปีแล้วครับ”"],
      [4, "เทคซ้ำ · เก็บรอบ “ร้านนี้เปิดมาสิบปีแล้วครับ”"],
    ]);
    expect(result.skipped).toBe(0);
  });
});

describe("vocabulary", () => {
  it("primes recognition with the channel's terms within 220 characters", () => {
    const ch = channel();
    ch.name = "กาแฟดี";
    ch.rules = { ...ch.rules, vocabulary: ["Zorvik", "ดริป"] };
    expect(recognitionPrompt(ch)).toBe(
      `โอเค คือแบบ เราก็แบบ อื้ม ทำอะไรแบบนี้ใช่ป่ะ เออ แบบว่า เรื่องของ กาแฟดี, Zorvik, ดริป ครับ`,
    );
    ch.name = "ก".repeat(250);
    ch.rules = { ...ch.rules, vocabulary: [] };
    expect(recognitionPrompt(ch)).toBe("โอเค คือแบบ เราก็แบบ อื้ม ทำอะไรแบบนี้ใช่ป่ะ เออ แบบว่า");
    ch.rules = { ...ch.rules, whisperPrompt: false };
    expect(recognitionPrompt(ch)).toBeNull();
  });

  it("reads term pairs and rules text, and learns the retyped term", () => {
    const text = "ซอร์วิก / Zorvik · ดริป";
    const [pair] = parseTermPairs(text);
    expect(pair).toMatchObject({ a: "ซอร์วิก", b: "Zorvik" });
    expect(pairToCorrection(text, pair!, "Zorvik")).toBe("ซอร์วิก → Zorvik · ดริป");
    expect(parseRulesText("เอไอ = AI\nแอป → app\n\nไม่มีค่า")).toEqual({ เอไอ: "AI", แอป: "app" });
    expect(parseRulesText(rulesText({ a: "b" }))).toEqual({ a: "b" });
    expect(learnTerm("วันนี้ใช้ซอร์วิกตัด", "วันนี้ใช้ Zorvik ตัด", [])).toBe("Zorvik");
    expect(learnTerm("วันนี้ใช้ซอร์วิกตัด", "วันนี้ใช้ Zorvik ตัด", ["zorvik"])).toBeNull();
    expect(learnTerm("กา", "กา", [])).toBeNull();
  });
});

describe("AI step smooth", () => {
  const words: Word[] = [
    w("คือ", 0.5, 0.8),
    w("ร้าน", 1.2, 1.5),
    w("นี้", 1.55, 1.8),
    w("แบบ", 1.85, 2.1),
    w("อร่อย", 2.15, 2.5),
    w("มาก", 2.55, 2.9),
  ];
  const transcripts = { v1: transcript(words, 4) };
  const phrases = buildPhrases(words, "v1");
  const request = (): SmoothRequest => ({
    projectId: "p1",
    clip: clip({ level: 3 }),
    scenes: [
      scene(
        "sc1",
        "HOOK",
        phrases.map((p) => p.id),
      ),
    ],
    plans: [],
    phrases,
    transcripts,
    channel: channel(),
  });

  it("marks the places, refuses an id it did not offer, and checks each pick again", async () => {
    const places = smoothPlaces(request());
    expect(places.map((p) => [p.id, p.kind, p.text])).toEqual([
      ["c1", "filler", "คือ"],
      ["c2", "filler", "แบบ"],
    ]);
    const fake = model(
      JSON.stringify({ drop: [{ id: "c9", reason: "x" }], reply: "ตัดแล้วครับ" }),
      JSON.stringify({
        drop: [
          { id: "c2", reason: "ใช้เป็นช่วงหยุด" },
          { id: "c2", reason: "ซ้ำ" },
        ],
        reply: "ตัด แบบ ออกครับ",
      }),
    );
    const result = await smoothStep(request(), { llm: fake.llm });
    expect(fake.requests[0]!.messages[0]!.content).toContain("⟦c1 คือ⟧ร้านนี้⟦c2 แบบ⟧อร่อยมาก");
    expect(fake.requests[0]!.role).toBe("main");
    expect(fake.requests[1]!.messages.at(-1)!.content).toContain(
      '- $.drop[0].id: "c9" is not a marked place — copy an id from ⟦…⟧',
    );
    expect(result.dropped).toEqual([
      {
        sourceId: "v1",
        firstWord: 3,
        lastWord: 3,
        sceneId: "sc1",
        text: "แบบ",
        kind: "filler",
        reason: "คำติดปาก · ใช้เป็นช่วงหยุด",
      },
    ]);
    expect(result.reply).toBe("ตัด แบบ ออกครับ");
  });

  it("is answered by the simulated AI of development", async () => {
    const { simulatedAnswer } = await import("../ai/stub");
    const result = await smoothStep(request(), { llm: (req) => simulatedAnswer(req) });
    expect(result.dropped).toEqual([]);
  });

  it("answers without the AI when there is nothing to decide", async () => {
    const fake = model();
    const plain = [w("ร้าน", 0.5, 0.9), w("อร่อย", 1, 1.4)];
    const result = await smoothStep(
      {
        ...request(),
        transcripts: { v1: transcript(plain, 2) },
        phrases: buildPhrases(plain, "v1"),
        scenes: [
          scene(
            "sc1",
            "HOOK",
            buildPhrases(plain, "v1").map((p) => p.id),
          ),
        ],
      },
      { llm: fake.llm },
    );
    expect(result.reply).toBe("ไม่มีคำติดปากหรือประโยคซ้ำที่ต้องให้ AI ตัดสินใจครับ");
    expect(fake.requests).toHaveLength(0);
  });

  it.each([
    ["filler", "", "คำติดปาก"],
    ["filler", "พูดซ้ำไม่จำเป็น", "คำติดปาก"],
    ["filler", "คำติดปากกลางประโยค", "คำติดปากกลางประโยค"],
    ["repeat", "เริ่มประโยคใหม่", "พูดซ้ำ · เริ่มประโยคใหม่"],
  ] as const)("reason of a %s drop %s", (kind, reason, expected) => {
    expect(dropReason(kind, reason)).toBe(expected);
  });
});

describe("AI step trim", () => {
  const s = speech([
    ["วันนี้", "มา", "ชิม", "กาแฟ"],
    ["ร้าน", "นี้", "เปิด", "ใหม่"],
    ["ราคา", "ไม่", "แพง", "เลย"],
    ["ดังนั้น", "ต้อง", "มา", "ลอง"],
    ["แล้ว", "เจอ", "กัน", "ครับ"],
  ]);
  const ids = s.phrases.map((p) => p.id);
  const request = (targetSec = 6): TrimRequest => ({
    projectId: "p1",
    clip: clip({ level: 5 }),
    scenes: [scene("sc1", "HOOK", [ids[0]!]), scene("sc2", "เนื้อหา", ids.slice(1))],
    plans: [],
    phrases: s.phrases,
    transcripts: s.transcripts,
    channel: channel(),
    targetSec,
  });

  it("writes the storyboard with KEEP scenes, lengths and bridges", () => {
    const text = trimUserMessage(request());
    expect(text).toMatch(
      /^Target length: 6 s · current length: \d+\.\d s\n\nStoryboard \(play order\):/,
    );
    expect(text).toContain("## sc1 · HOOK (KEEP — never drop)");
    expect(text).toMatch(
      new RegExp(`\\[${ids[2]!.replace("#", "#")} \\d\\.\\ds\\] ราคาไม่แพงเลย.*BRIDGE`),
    );
  });

  it("sends back drops from a KEEP scene and of every sentence, then applies the bridge rule", async () => {
    const fake = model(
      JSON.stringify({
        drop: [
          { phraseId: ids[0], reason: "x" },
          ...ids.slice(1).map((id) => ({ phraseId: id, reason: "x" })),
        ],
        reply: "ครับ",
      }),
      JSON.stringify({
        drop: [
          { phraseId: ids[2], reason: "ไม่จำเป็น" },
          { phraseId: ids[1], reason: "ซ้ำ" },
        ],
        reply: "ตัดสองประโยคครับ",
      }),
    );
    const result = await trimStep(request(100), { llm: fake.llm });
    const retry = fake.requests[1]!.messages.at(-1)!.content;
    expect(retry).toContain(`- $.drop[0].phraseId: "${ids[0]}" is in a KEEP scene (sc1)`);
    expect(retry).toContain("- $.drop: drops every sentence of scene sc2; keep at least one");
    expect(fake.requests[0]!.role).toBe("reason");
    // The third sentence leads into "ดังนั้น…": it may not go alone.
    expect(result.dropped.map((d) => d.phraseId)).toEqual([ids[1]]);
    expect(result.dropped[0]).toMatchObject({ sceneId: "sc2", reason: "ซ้ำ" });
    expect(result.totalSec).toBeGreaterThan(0);
  });

  it("raises the runner's error after two unusable answers", async () => {
    const fake = model("no json", "still none");
    await expect(trimStep(request(), { llm: fake.llm })).rejects.toBeInstanceOf(PipelineError);
  });

  it("lets a bridge go only with the sentence that builds on it", () => {
    const bridges = new Map([["a", "b"]]);
    expect([...bridgeSafeDrops(["a"], bridges)]).toEqual([]);
    expect([...bridgeSafeDrops(["b", "c"], bridges)]).toEqual(["c"]);
    expect([...bridgeSafeDrops(["a", "b"], bridges)].sort()).toEqual(["a", "b"]);
  });
});
