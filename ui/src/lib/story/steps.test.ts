import { afterEach, describe, expect, it } from "vitest";
import { uninstallShell } from "../../bridge/testing";
import { fakeModel } from "../../bridge/fakeModel.test-util";
import type { Beat, FootageItem, Highlight, Project, ScriptLine } from "../project/types";
import { phrase } from "../thai/fixtures.test-util";
import {
  buildVoConcept,
  footageVoScenes,
  placeLine,
  proposeFootageVo,
  type VoConceptAnswer,
} from "./footageVo";
import { editDescription, lookAtFootage, mergeLook } from "./footageLook";
import { buildMontage, montageSections, planScriptMontage, shotRange } from "./montage";
import { applyProposal, proposeStories } from "./propose";
import type { PictureClip } from "./pictures";
import { findScene, proposeHooks, rewriteBeat, withBeatLength } from "./stepTasks";
import {
  highlightMarks,
  highlightOptions,
  mergeHighlights,
  pastedScriptToBeats,
  projectStoryMode,
  scoreLabel,
} from "./storyStep";

afterEach(() => uninstallShell());

const clip = (id: string, description: string, best = { start: 0.3, end: 9.7 }): PictureClip => ({
  id,
  name: `${id}.mp4`,
  durationSec: 10,
  best,
  description,
  tags: [],
  shot: "other",
  confidence: "high",
});

describe("footage voice-over", () => {
  const clips = [
    clip("f1", "เทน้ำร้อนลงดริปเปอร์"),
    clip("f2", "บดเมล็ดกาแฟ"),
    clip("f3", "แก้วกาแฟบนโต๊ะ"),
  ];
  const byId = new Map(clips.map((c) => [c.id, c]));

  it("places a line on its clip: a usable given start, else centred, later uses in later slots", () => {
    const best = { start: 0.3, end: 9.7 };
    expect(placeLine({ text: "กาแฟ", start: 2, end: 2.5 }, best, 0)).toEqual({
      start: 2,
      end: 4.2,
    });
    // A start at the very beginning of the best stretch is not taken as given.
    expect(placeLine({ text: "กาแฟ", start: 0.3 }, best, 0)).toEqual({ start: 3.5, end: 6.5 });
    expect(placeLine({ text: "กาแฟ" }, best, 1)).toEqual({ start: 3.3, end: 6.3 });
  });

  it("repairs the hook's count, keeps spoken highlights and fits the narration to the target", () => {
    const concept: VoConceptAnswer = {
      id: "a",
      kind: "เล่าขั้นตอน",
      title: "ดริปกาแฟ",
      shortTitle: "ดริป",
      lines: [
        {
          beat: "HOOK",
          text: "5 ขั้นตอนดริปกาแฟให้หอม",
          clipId: "f3",
          highlights: ["ดริป กาแฟ", "ชาเขียว"],
        },
        { beat: "ขั้นตอน", text: "ขั้นตอนที่ 1 บดเมล็ดให้หยาบ", clipId: "f2" },
        { beat: "ขั้นตอน", text: "ขั้นตอนที่ 2 เทน้ำร้อนวนช้าๆ", clipId: "f1" },
        { beat: "ปิด", text: "ลองทำตามแล้วเล่าให้ฟังนะ", clipId: "f9" },
      ],
    };
    const built = buildVoConcept(concept, byId, { totalClips: 3 });
    expect(built.lines[0]).toMatchObject({ text: "2 ขั้นตอนดริปกาแฟให้หอม", highlights: ["ดริป กาแฟ"] });
    expect(built.lines.map((line) => line.clipId)).toEqual(["f3", "f2", "f1"]);
    expect(built.coverage).toEqual({ level: "ok", text: "ใช้คลิปจริง 3 จาก 3 · AI พากย์ 3 บรรทัด" });

    const long: VoConceptAnswer = {
      ...concept,
      lines: Array.from({ length: 10 }, (_, i) => ({
        beat: i === 0 ? "HOOK" : i === 9 ? "ปิด" : "ขั้นตอน",
        text: "ประโยคบรรยายยาวประมาณสี่สิบตัวอักษรเพื่อให้ใช้เวลาอ่านพอสมควร",
        clipId: clips[i % 3]!.id,
      })),
    };
    const fitted = buildVoConcept(long, byId, { totalClips: 3, targetSec: 15 });
    expect(fitted.lines.length).toBeLessThan(10);
    expect(fitted.coverage.text).toMatch(/ · ตัด \d+ บรรทัดให้ได้ ~15 วิ$/);
  });

  it("refuses a clip shown three times and makes purple, cyan options and scenes with the clip's media", async () => {
    const line = (clipId: string) => ({ beat: "ขั้นตอน", text: "เทน้ำร้อนช้าๆ ให้ทั่ว", clipId });
    const thrice = {
      id: "a",
      kind: "ก",
      title: "ก",
      shortTitle: "ก",
      lines: [line("f1"), line("f1"), line("f1")],
    };
    const ok = (id: string) => ({
      id,
      kind: "ก่อน-หลัง",
      title: `เรื่อง ${id}`,
      shortTitle: id,
      lines: [line("f1"), line("f2"), line("f3")],
    });
    const model = fakeModel([{ concepts: [thrice, ok("b")] }, { concepts: [ok("a"), ok("b")] }]);
    const result = await proposeFootageVo({ clips, context: "", targetSec: 30 });
    expect(model.lastUserMessages()[1]).toContain(
      "- $.concepts[0]: clip f1 used 3 times — use each clip at most 2 times, prefer other clips",
    );
    expect(model.requests()[0]).toMatchObject({ role: "reason", maxTokens: 8000 });
    expect(result.options.map((o) => [o.kind, o.tone, o.selected, o.ratios])).toEqual([
      ["AI พากย์ · ก่อน-หลัง", "purple", true, ["9:16"]],
      ["AI พากย์ · ก่อน-หลัง", "cyan", false, []],
    ]);
    const footage = [
      {
        id: "f1",
        name: "pour.mp4",
        media: { path: "/p/pour.mp4", relPath: "media/pour.mp4", width: 1080, height: 1920 },
      },
    ] as unknown as FootageItem[];
    const scenes = footageVoScenes(result.concepts[0]!.lines, footage);
    expect(scenes).toHaveLength(1);
    expect(scenes[0]).toMatchObject({
      id: "fv1",
      visualHint: "own",
      query: "",
      visual: {
        source: "own",
        kind: "video",
        path: "/p/pour.mp4",
        relPath: "media/pour.mp4",
        label: "pour.mp4",
      },
    });
  });
});

describe("script montage", () => {
  const beats: Beat[] = [
    { id: "b1", kind: "hook", label: "HOOK", durationSec: 3 },
    { id: "b2", kind: "point", label: "ร้าน", durationSec: 6 },
  ];
  const script: ScriptLine[] = [
    {
      beatId: "b1",
      tag: "HOOK · 0:00–0:03",
      tone: "purple",
      text: "ร้านกาแฟลับในซอย",
      meta: 'ขึ้นจอ: "ร้านลับ"',
    },
    { beatId: "b2", tag: "ร้าน · 0:03–0:09", tone: "blue", text: "หน้าร้านเล็กๆ แต่กาแฟหอมมาก" },
    { beatId: "b3", tag: "ว่าง", tone: "plain", text: "  " },
  ];
  const clips = [clip("f1", "หน้าร้านกาแฟ"), clip("f2", "ลาเต้อาร์ต"), clip("f3", "ป้ายซอย")];

  it("reads the sections of a script with their lengths and on-screen text", () => {
    expect(montageSections(script, beats, "directions")).toEqual([
      { id: "b1", label: "HOOK", text: "ร้านกาแฟลับในซอย", targetSec: 3, onScreenText: "ร้านลับ" },
      { id: "b2", label: "ร้าน", text: "หน้าร้านเล็กๆ แต่กาแฟหอมมาก", targetSec: 6 },
    ]);
    expect(shotRange(3)).toEqual([2.5, 3.5]);
  });

  it("fills each section to its length without showing one moment twice", () => {
    const sections = montageSections(script, beats, "directions");
    const plan = buildMontage(sections, clips, { role: "directions", pace: "auto" });
    expect(plan.fallback).toBe(true);
    for (const [i, line] of plan.lines.entries()) {
      const total = line.shots.reduce((sum, shot) => sum + shot.end - shot.start, 0);
      expect(total).toBeCloseTo(sections[i]!.targetSec, 2);
    }
    const spans = plan.lines.flatMap((line) => line.shots);
    for (const a of spans)
      for (const b of spans)
        if (a !== b && a.clipId === b.clipId)
          expect(Math.min(a.end, b.end) - Math.max(a.start, b.start)).toBeLessThanOrEqual(0.05);
    // The hook's words match the shop front first.
    expect(plan.lines[0]!.shots[0]!.clipId).toBe("f1");
    expect(plan.lines[0]).toMatchObject({
      text: "",
      direction: "ร้านกาแฟลับในซอย",
      onScreenText: "ร้านลับ",
    });
  });

  it("refuses sections S1, S3 and falls back to the descriptions when the AI still fails", async () => {
    const wrong = {
      sections: [
        { id: "S1", shots: [] },
        { id: "S3", shots: [] },
      ],
    };
    const model = fakeModel([wrong]);
    const result = await planScriptMontage({
      script,
      beats,
      clips,
      settings: { role: "narration", pace: "auto" },
      context: "",
    });
    expect(model.lastUserMessages()[1]).toContain(
      "- $.sections: expected exactly 2 sections in script order with ids S1, S2 (got S1, S3)",
    );
    expect(result.plan.warnings[0]).toBe(
      "AI จัดภาพไม่สำเร็จ (AI ตอบกลับในรูปแบบที่ใช้ไม่ได้ ลองกดสร้างใหม่อีกครั้ง) จึงเลือกภาพจากคำอธิบายคลิปที่ตรงกับบทแทน",
    );
    expect(result.plan.lines.every((line) => line.shots.length > 0)).toBe(true);
  });

  it("takes the AI's shots, drops unknown clips and fills a section it left empty", () => {
    const sections = montageSections(script, beats, "narration");
    const plan = buildMontage(sections, clips, { role: "narration", pace: 2 }, [
      { id: "S1", shots: [{ clipId: "f3", start: 1, end: 3 }, { clipId: "zz" }] },
      { id: "S2", shots: [] },
    ]);
    expect(plan.lines[0]!.shots[0]).toMatchObject({ clipId: "f3", start: 1 });
    expect(plan.lines[1]!.filled).toBe(true);
    expect(plan.warnings).toEqual([
      "AI อ้างคลิปที่ไม่มีในโปรเจกต์ 1 ช็อต จึงตัดออก",
      "AI ไม่ได้เลือกภาพให้ 1 ช่วง จึงเลือกจากคลิปที่คำอธิบายตรงกับบทให้แทน",
    ]);
  });
});

describe("scene-find, hooks and beat rewrite", () => {
  const phrases = Array.from({ length: 16 }, (_, i) =>
    phrase(`v1#${i + 1}`, i * 2, i * 2 + 2, `ประโยค ${i + 1}`),
  );
  const footage = [{ sourceId: "v1", name: "talk.mp4", phrases }];

  it("sends an unknown id back once, then keeps the first 12 known ids in transcript order", async () => {
    const ids = Array.from({ length: 14 }, (_, i) => `v1#${14 - i}`);
    const model = fakeModel([
      { phraseIds: ["v1#99"], beat: "POINT", reason: "เจอแล้วครับ" },
      { phraseIds: ids, beat: "POINT", reason: "เจอแล้วครับ" },
    ]);
    const result = await findScene({
      context: "",
      request: "ช่วงที่พูดเรื่องราคา",
      footage,
      usedByScene: { 2: ["v1#3"], 1: ["v1#1"] },
    });
    expect(model.lastUserMessages()[1]).toContain(
      '- $.phraseIds[0]: unknown phrase id "v1#99" — copy an id from the transcript',
    );
    expect(model.lastUserMessages()[0]).toContain(
      "Already in the cut:\nscene 1: v1#1\nscene 2: v1#3",
    );
    expect(model.requests()[0]).toMatchObject({ role: "fast", maxTokens: 600 });
    expect(result.phraseIds).toEqual(Array.from({ length: 12 }, (_, i) => `v1#${i + 1}`));
  });

  it("keeps one of two identical hooks and refuses an empty list", async () => {
    const model = fakeModel([
      { options: [] },
      {
        options: [
          { type: "question", text: "กาแฟแก้วนี้  ทำไมหอม?" },
          { type: "question", text: "กาแฟแก้วนี้ ทำไมหอม?" },
          { type: "bold", text: "กาแฟดีเริ่มที่น้ำ" },
        ],
      },
    ]);
    const result = await proposeHooks({
      context: "",
      title: "ดริปกาแฟ",
      lengthSec: 40,
      sections: [{ text: "เปิด" }, { kind: "point", text: "บดเมล็ด" }],
    });
    expect(model.lastUserMessages()[1]).toContain("- $.options: expected 3 items");
    expect(result.options).toEqual([
      { type: "question", text: "กาแฟแก้วนี้ ทำไมหอม?" },
      { type: "bold", text: "กาแฟดีเริ่มที่น้ำ" },
    ]);
  });

  it("refuses a banned word and gives the beat the length the instruction names", async () => {
    const model = fakeModel([
      { text: "ร้านนี้ถูกมาก", reply: "แก้แล้วครับ" },
      { text: "ร้านนี้ราคาดี", onScreenText: "ราคาดี", reply: "แก้แล้วครับ" },
    ]);
    const result = await rewriteBeat({
      context: "",
      beat: { id: "b2", kind: "point", label: "ราคา", durationSec: 10 },
      text: "ร้านนี้ราคาไม่แพง",
      instruction: "ขอให้ช่วงนี้ยาว 6 วิ",
      neighbours: [{ label: "HOOK", text: "ร้านลับ" }],
      bannedTerms: ["ถูก"],
    });
    expect(model.lastUserMessages()[1]).toContain("- $.text: uses banned word(s) ถูก");
    expect(model.requests()[0]!.system).toContain("text: about 72 characters");
    expect(result).toMatchObject({ text: "ร้านนี้ราคาดี", onScreenText: "ราคาดี", durationSec: 6 });
    const beats = [
      { id: "b1", kind: "hook", label: "H", durationSec: 4 },
      { id: "b2", kind: "point", label: "P", durationSec: 10 },
      { id: "b3", kind: "closer", label: "C", durationSec: 6 },
    ];
    expect(withBeatLength(beats, "b2", 6).map((beat) => beat.durationSec)).toEqual([5, 6, 9]);
  });
});

describe("story step rules", () => {
  const highlight = (
    id: string,
    start: number,
    end: number,
    extra: Partial<Highlight> = {},
  ): Highlight => ({
    id,
    sourceId: "v1",
    firstPhraseId: "v1#1",
    lastPhraseId: "v1#2",
    start,
    end,
    score: 82,
    stop: 8,
    content: 8,
    engage: 7,
    ...extra,
  });

  it("labels scores and reads older marks", () => {
    expect([85, 70, 40].map((s) => scoreLabel(s).text)).toEqual(["เด่นมาก", "ดี", "พอใช้"]);
    expect(
      highlightMarks({
        ...highlight("h", 0, 1),
        stop: undefined,
        content: undefined,
        hook: 7,
        story: 6,
        payoff: 9,
      } as never),
    ).toMatchObject({
      stop: 7,
      content: 8,
    });
  });

  it("turns a selected highlight into an option with a safe id", () => {
    const phrases = [phrase("v1#1", 10, 20, "หนึ่ง"), phrase("v1#2", 20, 35, "สอง")];
    const footage = [
      { id: "v1", name: "live.mp4", media: { poster: "/p.jpg" } },
    ] as unknown as FootageItem[];
    const [option] = highlightOptions(
      [highlight("c1-2", 10, 35, { selected: true, title: "ช่วงเด็ดเรื่องราคา" })],
      new Map([["v1", phrases]]),
      footage,
      { ratio: "9:16" },
    );
    expect(option).toMatchObject({
      id: "hl-c1-2-v1_1-v1_2",
      kind: "ช่วงเด็ด 82",
      tone: "cyan",
      durationSec: 25,
      shortTitle: "ช่วงเด็ดเรื่องราคา",
      shots: [{ label: "live 0:10", poster: "/p.jpg" }],
      coverage: { level: "ok", text: "ตัดจาก live 0:10–0:35" },
      ratios: ["9:16"],
    });
  });

  it("keeps highlights with clips and drops new ones overlapping them", () => {
    const kept = highlight("old-1", 0, 30, { selected: true });
    const merged = mergeHighlights(
      [kept, highlight("old-2", 100, 130, { selected: true })],
      [highlight("n1", 10, 40), highlight("n2", 200, 230)],
      { batch: "b7", withClips: new Set(["old-1"]) },
    );
    expect(merged.map((h) => [h.id, h.selected])).toEqual([
      ["old-1", true],
      ["b7-1", false],
    ]);
  });

  it("reads the story mode and turns a pasted script into beats", () => {
    expect(
      projectStoryMode({
        footage: [
          { visual: { kind: "visual" } },
          { visual: { kind: "visual" } },
          { visual: { kind: "speech" } },
        ] as never,
      }),
    ).toBe("footage-vo");
    const { beats, script } = pastedScriptToBeats("เปิดเรื่อง\n\nเนื้อหา\n\nปิดท้าย", 0);
    expect(beats.map((b) => [b.kind, b.label])).toEqual([
      ["hook", "ช่วง 1"],
      ["point", "ช่วง 2"],
      ["closer", "ช่วง 3"],
    ]);
    expect(script.map((line) => line.text)).toEqual(["เปิดเรื่อง", "เนื้อหา", "ปิดท้าย"]);
    expect(pastedScriptToBeats("บรรทัดเดียว\nอีกบรรทัด", 0).beats.map((b) => b.kind)).toEqual([
      "hook",
      "point",
    ]);
  });
});

describe("footage look", () => {
  const item = (id: string, visual: Partial<FootageItem["visual"]> = {}): FootageItem =>
    ({
      id,
      name: `${id}.mp4`,
      media: {
        path: `/p/${id}.mp4`,
        hash: `h${id}`,
        durationSec: 8,
        poster: `/p/${id}.jpg`,
        hasAudio: false,
      },
      visual: { kind: "visual", speechSec: 0, words: 0, ...visual },
    }) as unknown as FootageItem;

  it("keeps the creator's description, describes the rest and guesses what the AI skipped", async () => {
    const footage = [
      item("f1", { description: "หน้าร้านของฉัน", source: "user", best: { start: 0, end: 8 } }),
      item("f2", {
        description: "เก่า",
        source: "ai",
        descKey: "hf2:old-model",
        best: { start: 0, end: 8 },
      }),
      item("f3"),
    ];
    const result = await lookAtFootage(footage, {
      projectDir: "/p",
      model: "m1",
      vision: true,
      context: "",
      scan: async () => ({ samples: [] }),
      describe: async (_context, clips) => ({
        clips: clips
          .filter((c) => c.id === "f2")
          .map((c) => ({
            id: c.id,
            description: "ชงกาแฟ",
            tags: ["กาแฟ"],
            shot: "hands" as const,
            usable: false,
          })),
        failed: ["f3"],
        metas: [],
        expired: [],
      }),
    });
    expect(result).toMatchObject({
      described: 1,
      guessed: 1,
      note: "AI ดูภาพไม่ได้ 1 คลิป จึงใช้คำอธิบายอย่างง่ายแทน",
    });
    const merged = mergeLook(footage, result.patches);
    expect(merged[0]!.visual).toMatchObject({ description: "หน้าร้านของฉัน", source: "user" });
    expect(merged[1]!.visual).toMatchObject({
      description: "ชงกาแฟ (ภาพอาจใช้ไม่ได้)",
      source: "ai",
      confidence: "low",
      descKey: "hf2:m1",
    });
    expect(merged[2]!.visual).toMatchObject({
      source: "heuristic",
      confidence: "low",
      best: { start: 0.3, end: 7.7 },
    });
  });

  it("guesses every description when the AI cannot see pictures, and reverts an emptied one", async () => {
    const result = await lookAtFootage([item("f1", { best: { start: 0, end: 8 } })], {
      projectDir: "/p",
      model: "m",
      vision: false,
      context: "",
    });
    expect(result.note).toBe(
      "แหล่ง AI ที่เลือก (Rorov AI) ยังดูภาพจากคลิปไม่ได้ จึงเดาจากชื่อไฟล์และความยาว — พิมพ์คำอธิบายคลิปเองได้ที่หน้าฟุตเทจ",
    );
    expect(result.guessed).toBe(1);
    expect(editDescription(item("f1"), "  ").visual).toMatchObject({
      source: "heuristic",
      description: 'คลิป "f1" · 8 วิ',
    });
    expect(editDescription(item("f1"), "ก".repeat(200)).visual!.description).toHaveLength(140);
  });
});

describe("proposing stories", () => {
  const words = [
    ["วันนี้", "พา", "ไป", "ดู", "ร้าน", "กาแฟ", "ครับ"],
    ["ร้าน", "นี้", "คั่ว", "เมล็ด", "เอง", "ครับ"],
  ].flatMap((sentence, s) =>
    sentence.map((text, i) => ({ text, start: s * 5 + i * 0.4, end: s * 5 + i * 0.4 + 0.35 })),
  );
  const project = (over: Partial<Project> = {}): Project =>
    ({
      ...newProjectFixture,
      footage: [
        {
          id: "f1",
          name: "talk.mp4",
          media: { path: "/p/talk.mp4", hash: "h1", durationSec: 12, hasAudio: true },
          transcriptStatus: "done",
          sourceState: "ok",
          visual: { kind: "speech", speechSec: 5, words: 13 },
        },
      ],
      ...over,
    }) as Project;
  const newProjectFixture = {
    id: "p1",
    channelId: "ch",
    title: "ร้านกาแฟ",
    step: 2,
    status: { text: "", tone: "plain" },
    startMode: "footage",
    brief: {
      topic: "",
      note: "",
      lengthPreset: 30,
      customLengthSec: 30,
      ratio: "9:16",
      speaker: "self",
    },
    override: {},
    templateId: "",
    beats: [],
    script: [],
    storyOptions: [
      { id: "old-vo", concept: { footageVo: [] }, selected: true, ratios: ["9:16"] },
      { id: "old", concept: { beats: [] }, selected: true, ratios: ["9:16"] },
    ],
    clips: [],
  } as unknown as Project;

  it("summarises the footage, proposes concepts and applies them in place of the mode's options", async () => {
    const model = fakeModel([
      { clips: [{ sourceId: "f1", summary: "พาชมร้าน", issues: ["พูดเร็ว"] }] },
      (request) => ({
        concepts: ["a", "b"].map((id) => ({
          id,
          kind: "สั้นกระชับ",
          title: `เรื่อง ${id}`,
          shortTitle: id,
          beats: [
            {
              label: "HOOK",
              kind: "hook",
              phraseIds: [/\[(f1#1) /.exec(request.messages[0]!.content)![1]],
            },
          ],
          gaps: [],
        })),
      }),
    ]);
    const phases: string[] = [];
    const proposal = await proposeStories({
      project: project(),
      channel: null,
      projectDir: "/p",
      loadTranscript: async () => ({ language: "th", duration: 12, words }),
      onPhase: (phase) => phases.push(phase),
    });
    expect(phases).toEqual(["transcripts", "summary", "concepts", "concepts"]);
    expect(
      model.requests().map((request) => /## Task \(([^)]+)\)/.exec(request.system)![1]),
    ).toEqual(["footage", "stories"]);
    expect(proposal.message).toBe("AI เสนอ 2 เรื่อง");
    const applied = applyProposal(project(), proposal);
    expect(applied.storyOptions.map((option) => [option.id, option.selected])).toEqual([
      ["old-vo", true],
      ["a", true],
      ["b", false],
    ]);
    expect(applied).toMatchObject({
      storyMode: "speech",
      step: 3,
      status: { text: "เลือกเรื่อง", tone: "blue" },
    });
    expect(applied.footage[0]).toMatchObject({
      summary: "พาชมร้าน",
      note: "AI สรุป: พาชมร้าน · พูดเร็ว",
    });

    const asked = applyProposal(project(), {
      ...proposal,
      request: "ขอแบบตลก",
      options: proposal.options,
    });
    expect(asked.storyOptions.map((option) => [option.id, option.selected])).toEqual([
      ["old-vo", true],
      ["old", true],
      ["a", false],
      ["b", false],
    ]);
  });

  it("refuses when no clip has been transcribed", async () => {
    await expect(
      proposeStories({ project: project({ footage: [] }), channel: null, projectDir: "/p" }),
    ).rejects.toMatchObject({
      code: "no_footage",
      message: "ยังไม่มีคลิปที่ถอดเสียงแล้ว",
      hint: "เพิ่มฟุตเทจในขั้นฟุตเทจ และรอถอดเสียงให้เสร็จก่อน",
    });
  });
});
