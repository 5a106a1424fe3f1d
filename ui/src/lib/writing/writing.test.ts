import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { uninstallShell } from "../../bridge/testing";
import { fakeModel } from "../../bridge/fakeModel.test-util";
import { runJsonTask } from "../ai/runner";
import { schema } from "../ai/schema";
import { cutOptions, type PlanScene } from "../cut";
import { talk, transcript } from "../cut/testFixtures";
import type { Beat } from "../project/types";
import { buildPhrases, graphemes, textLength } from "../thai";
import { cleanHashtags, postText, withCredits, writePostText } from "./captions";
import { readPartialJson, scriptPreview } from "./partialJson";
import { reviseScene } from "./revise";
import { scriptUserMessage, writeScript } from "./script";
import { parseScriptText, scriptPartsToBeats, parseScriptWithAi } from "./scriptParse";
import { boardConceptOf, buildStoryboard } from "./storyboard";
import { splitLongLine, splitVoiceover } from "./voiceover";

afterEach(() => {
  uninstallShell();
  vi.useRealTimers();
});

const beats: Beat[] = [
  { id: "b1", kind: "hook", label: "HOOK", durationSec: 4 },
  { id: "b2", kind: "point", label: "เนื้อหา", durationSec: 20 },
  { id: "b3", kind: "closer", label: "ปิด", durationSec: 6 },
];

describe("script", () => {
  it("sends back beats in another order with both id lists", async () => {
    const text = (beatId: string) => ({ beatId, text: "ข้อความ", onScreenText: "", broll: "" });
    const model = fakeModel([
      { title: "ชื่อ", beats: [text("b2"), text("b1"), text("b3")], hookType: "bold" },
      { title: "ชื่อ", beats: [text("b1"), text("b2"), text("b3")], hookType: "bold" },
    ]);
    const result = await writeScript({
      context: "",
      brief: { topic: "กาแฟ", note: "", lengthSec: 30, beats, speaker: "self" },
    });
    expect(model.lastUserMessages()[1]).toContain(
      "- $.beats: expected beatIds [b1, b2, b3] in this order, got [b2, b1, b3]",
    );
    expect(model.requests()[0]).toMatchObject({ role: "fast", maxTokens: 4000 });
    expect(result.beats.map((beat) => beat.beatId)).toEqual(["b1", "b2", "b3"]);
    expect(result.warnings).toContain("Hook แบบฟันธง");
  });

  it("asks a free structure of 60 s for about 3 points and 720 characters", () => {
    const message = scriptUserMessage({
      context: "",
      brief: { topic: "", note: "ขอยาวขึ้นหน่อย", lengthSec: 60, speaker: "ai-voice" },
    });
    expect(message).toContain("Topic: (not set — infer from the note)");
    expect(message).toContain('- between them about 3 points ("point") or cases ("case")');
    expect(message).toContain("- about 720 characters in total");
    expect(message).toContain("An AI voice reads this.");
    expect(message).toContain("Length: the creator asks for a longer script than these budgets");
  });

  it("sends an unbacked hook back once and keeps the answer with fewer hook issues", async () => {
    const answer = (hook: string, hookType: string) => ({
      title: "เคล็ดลับ",
      hookType,
      beats: [
        { beatId: "b1", text: hook },
        { beatId: "b2", text: "ข้อแรกตื่นเช้า ข้อสองดื่มน้ำ" },
        { beatId: "b3", text: "ลองทำดูนะ" },
      ],
    });
    const model = fakeModel([
      answer("10 ข้อที่คนเก่งทำทุกเช้า", "number"),
      answer("2 ข้อที่คนเก่งทำทุกเช้า", "number"),
    ]);
    const result = await writeScript({
      context: "",
      brief: { topic: "เช้า", note: "", lengthSec: 30, beats, speaker: "self", hookType: "auto" },
    });
    expect(model.lastUserMessages()[1]).toMatch(
      /^Your previous reply could not be used\. Problems:\n- hook: the hook says "10 ข้อ"/,
    );
    expect(result.beats[0]!.text).toBe("2 ข้อที่คนเก่งทำทุกเช้า");
    expect(result.warnings).toEqual(["Hook แบบตัวเลข"]);
    expect(result.usage.attempts).toBe(2);
  });
});

describe("pasted scripts", () => {
  it("reads a table of time, picture and voice-over columns", () => {
    const parsed = parseScriptText(
      [
        "| เวลา | ภาพ | เสียงพากย์ |",
        "|---|---|---|",
        "| 0:00 | หน้าร้าน | สวัสดีครับ |",
        "| 0:05 | แก้วกาแฟ | กาแฟหอมมาก |",
      ].join("\n"),
    );
    expect(parsed).toEqual({
      parts: [
        { time: "0:00", direction: "หน้าร้าน", say: "สวัสดีครับ" },
        { time: "0:05", direction: "แก้วกาแฟ", say: "กาแฟหอมมาก" },
      ],
      structured: true,
      unclear: false,
    });
  });

  it("takes every line of an unmarked paste as spoken text", () => {
    expect(parseScriptText("สวัสดีครับ\nวันนี้มารีวิวกาแฟ\nลองชิมกัน")).toEqual({
      parts: [{ say: "สวัสดีครับ" }, { say: "วันนี้มารีวิวกาแฟ" }, { say: "ลองชิมกัน" }],
      structured: false,
      unclear: false,
    });
  });

  it("reads time codes, labels, brackets and quoted speech", () => {
    const parsed = parseScriptText(
      [
        "0:00-0:05",
        "VO: เปิดร้านเช้านี้",
        "[ภาพหน้าร้าน]",
        "0:05 ภาพแก้วกาแฟ “หอมมาก” ขึ้นจอ",
        "ขึ้นจอ: กาแฟดี",
      ].join("\n"),
    );
    expect(parsed.parts).toEqual([
      { time: "0:00-0:05", say: "เปิดร้านเช้านี้", direction: "ภาพหน้าร้าน" },
      { time: "0:05", direction: "ภาพแก้วกาแฟ", say: "หอมมาก", onScreen: "ขึ้นจอ กาแฟดี" },
    ]);
    expect(parsed.structured).toBe(true);
  });

  it("merges parts with nothing to say into the next spoken part and makes beats", () => {
    const { beats: made, script } = scriptPartsToBeats(
      [{ say: "", direction: "ภาพเปิด" }, { say: "สวัสดี", onScreen: "ยินดีต้อนรับ" }, { say: "ลาก่อน" }],
      undefined,
      0,
    );
    expect(made.map((beat) => [beat.kind, beat.label])).toEqual([
      ["hook", "ช่วง 1"],
      ["point", "ช่วง 2"],
    ]);
    expect(script[0]).toMatchObject({
      text: "สวัสดี",
      meta: 'ขึ้นจอ: "ยินดีต้อนรับ"',
      metaTag: { text: "B-roll: ภาพเปิด" },
    });
  });

  it("refuses reworded speech from the AI", async () => {
    const model = fakeModel([
      { parts: [{ say: "สวัสดีทุกคน" }] },
      { parts: [{ say: "สวัสดีครับ", direction: "หน้าร้าน" }] },
    ]);
    const result = await parseScriptWithAi({ context: "", text: "ภาพ: หน้าร้าน\nสวัสดีครับ" });
    expect(model.lastUserMessages()[1]).toContain(
      "- $.parts[0].say: copy the spoken words exactly from the paste (no rewording)",
    );
    expect(result.parts).toEqual([{ say: "สวัสดีครับ", direction: "หน้าร้าน" }]);
  });
});

describe("voice-over", () => {
  it("sends back a beat whose lines keep only 60 % of its words", async () => {
    const beat = {
      beatId: "b2",
      label: "เนื้อหา",
      kind: "point",
      text: "กาแฟดริปต้องบดหยาบแล้วเทน้ำร้อนช้าๆ",
    };
    const model = fakeModel([
      {
        lines: [{ beatId: "b2", text: "กาแฟดริปต้องบดหยาบ", query: "coffee drip", visual: "stock" }],
      },
      { lines: [{ beatId: "b2", text: beat.text, query: "ร้านกาแฟ", visual: "stock" }] },
      {
        lines: [
          {
            beatId: "b2",
            text: beat.text,
            query: "coffee drip",
            visual: "card",
            highlights: ["ดริป", "ชา"],
          },
        ],
      },
    ]);
    const result = await splitVoiceover(
      { context: "", beats: [beat], title: "กาแฟ", topic: "", visualSources: ["stock", "card"] },
      { retries: 2 },
    );
    expect(model.lastUserMessages()[1]).toContain(
      '- $.lines: beat "b2" must keep the script\'s words (got 18 of 35 characters)',
    );
    expect(model.lastUserMessages()[2]).toContain(
      "- $.lines[0].query: write the stock search in English",
    );
    expect(result.scenes).toEqual([
      {
        id: "l1",
        beat: "เนื้อหา",
        kind: "point",
        text: beat.text,
        query: "coffee drip",
        highlights: ["ดริป"],
        visualHint: "card",
      },
    ]);
  });

  it("refuses to cut an empty script and splits long lines", async () => {
    await expect(
      splitVoiceover({ context: "", beats: [], title: "", topic: "" }),
    ).rejects.toMatchObject({
      code: "invalid_request",
      message: "ยังไม่มีสคริปต์ให้แบ่งเป็นฉาก เขียนสคริปต์ก่อน",
    });
    const long = Array.from({ length: 30 }, (_, i) => `คำที่${i}`).join(" ");
    const pieces = splitLongLine(long, 60);
    expect(pieces.length).toBeGreaterThan(1);
    expect(pieces.join(" ")).toBe(long);
  });

  it.each([
    // A Thai sentence-final word ends a piece though Thai follows with no blank.
    ["วันนี้เราจะไปเที่ยวเชียงรายกันครับรอบนี้ขับรถไปเองสนุกมาก", 40, "วันนี้เราจะไปเที่ยวเชียงรายกันครับ"],
    // Without a sentence end or a blank, the last word edge that fits.
    ["นั่งรถทัวร์ออกบ่ายสองโมงถึงเชียงใหม่ตอนเช้า", 16, "นั่งรถทัวร์ออกบ่ายสอง"],
    // A stop in a number or after an abbreviation ends no sentence; the real one does.
    [
      "รองรับ Bluetooth 5.4 และเปิดตัวปี พ.ศ. 2567 ครับ. ราคาไม่แรงเลยนะ",
      50,
      "รองรับ Bluetooth 5.4 และเปิดตัวปี พ.ศ. 2567 ครับ.",
    ],
  ])("cuts %s at %i after %s", (line, limit, first) => {
    expect(splitLongLine(line, limit)[0]).toBe(first);
  });

  it.each([
    ["a letter under 130 marks", `ทดสอบ ก${"\u0301".repeat(130)} จบ`, 120],
    [
      "a tag flag of seven code points",
      "🏴\u{E0067}\u{E0062}\u{E0073}\u{E0063}\u{E0074}\u{E007F}",
      6,
    ],
    ["a family between words", "ครอบครัว 👨‍👩‍👧 สุขสันต์", 4],
  ])("gives %s longer than the limit a piece of its own", (_name, line, limit) => {
    const pieces = splitLongLine(line, limit);
    expect(pieces.every((piece) => piece !== "")).toBe(true);
    // Nothing is lost, and every character longer than the limit stands alone, whole.
    expect(pieces.join("").replace(/\s/g, "")).toBe(line.replace(/\s/g, ""));
    const long = graphemes(line).filter((c) => textLength(c) > limit);
    expect(long).toHaveLength(1);
    expect(pieces).toContain(long[0]);
  });
});

describe("storyboard and scene revision", () => {
  const words = talk([
    ["สวัสดี", "ครับ"],
    ["วันนี้", "จะ", "มา", "สอน", "ทำ", "กาแฟ", "ครับ"],
    ["เริ่ม", "จาก", "บด", "เมล็ด", "ครับ"],
    ["แล้ว", "เท", "น้ำ", "ร้อน", "ครับ"],
  ]);
  const phrases = buildPhrases(words, "v1");
  const transcripts = { v1: transcript(words, 20) };
  const footage = [{ sourceId: "v1", name: "talk.mp4", phrases }];
  const options = cutOptions({ channel: null });
  const ids = phrases.map((p) => p.id);

  it("keeps the concept's clips, removes unspoken highlights and lists what has no footage", async () => {
    const model = fakeModel([
      { scenes: [{ id: "sc1", beat: "HOOK", keepPhraseIds: ["v1#99"] }] },
      {
        scenes: [
          {
            id: "sc1",
            beat: "HOOK",
            kind: "hook",
            keepPhraseIds: [ids[1]],
            captionHighlights: ["กาแฟ", "ชาเขียว"],
          },
          { id: "sc2", beat: "วิธี", kind: "point", keepPhraseIds: [ids[2], ids[3]] },
        ],
        coldOpenPhraseIds: [],
      },
    ]);
    const result = await buildStoryboard({
      context: "",
      concept: {
        title: "สอนกาแฟ",
        beats: [
          { label: "HOOK", kind: "hook", phraseIds: [ids[1]!] },
          {
            label: "วิธี",
            kind: "point",
            phraseIds: [ids[2]!, ids[3]!],
            visuals: [{ clipId: "f1", mode: "cutaway" }],
          },
        ],
        gaps: [{ beat: "ผลลัพธ์", suggestion: "ถ่ายแก้วที่เสร็จแล้ว", optional: true }],
      },
      footage,
      transcripts,
      options,
      visuals: [
        {
          id: "f1",
          name: "pour.mp4",
          durationSec: 8,
          best: { start: 0.3, end: 7.7 },
          description: "เทน้ำ",
          tags: [],
          shot: "hands",
          confidence: "high",
        },
      ],
      coldOpen: false,
    });
    expect(model.lastUserMessages()[1]).toContain(
      '- $.scenes[0].keepPhraseIds[0]: unknown phrase id "v1#99"',
    );
    expect(result.scenes[1]!.visuals).toEqual([
      { clipId: "f1", mode: "cutaway", start: 0.3, end: 2.8 },
    ]);
    expect(result.scenes[0]!.captionHighlights).toEqual(["กาแฟ"]);
    expect(result.warnings).toContain('HOOK: ไม่พบคำว่า "ชาเขียว" ในช่วงนี้ จึงไม่ได้ใส่เป็นคำเด้ง');
    expect(result.reshoots).toEqual([{ beat: "ผลลัพธ์", note: "ถ่ายแก้วที่เสร็จแล้ว", optional: true }]);
    expect(result.plan.totalSec).toBeGreaterThan(0);
  });

  it("answers honestly when a shorter scene stays as long", async () => {
    const scene: PlanScene = { id: "sc1", beat: "วิธี", keepPhraseIds: [ids[1]!, ids[2]!] };
    fakeModel([
      { scene: { id: "sc1", beat: "วิธี", keepPhraseIds: [ids[1], ids[2]] }, reply: "ตัดให้แล้วครับ" },
    ]);
    const result = await reviseScene({
      context: "",
      scene,
      instruction: "ช่วยตัดให้เหลือประโยคเดียว",
      footage,
      transcripts,
      options,
    });
    expect(result.reply).toMatch(
      /^ยังแก้ฉากนี้ตามที่ขอไม่ได้ ฉากยังยาว [\d.]+ วิ เท่าเดิม · ลองบอกคำแรกกับคำสุดท้ายที่อยากเก็บ หรือเลือกคำในฉากแล้วกด "ใช้เป็น Hook"$/,
    );
  });

  it("plays the word span the AI names and says how the length changed", async () => {
    const scene: PlanScene = { id: "sc1", beat: "วิธี", keepPhraseIds: [ids[1]!] };
    fakeModel([
      {
        scene: { id: "sc1", beat: "วิธี", keepPhraseIds: [ids[1]] },
        keepWords: { from: "สอน", to: "กาแฟ" },
        reply: "เก็บแค่ช่วงสอนทำกาแฟครับ",
      },
    ]);
    const result = await reviseScene({
      context: "",
      scene,
      instruction: "เอาแค่สอนทำกาแฟ",
      footage,
      transcripts,
      options,
    });
    expect(result.scene.wordSpan).toEqual({ sourceId: "v1", firstWord: 5, lastWord: 7 });
    expect(result.reply).toMatch(/^เก็บแค่ช่วงสอนทำกาแฟครับ · ฉากนี้ [\d.]+ วิ → [\d.]+ วิ$/);
  });
});

describe("post text", () => {
  it("collapses hashtags with a blank, a full-width sign or a repeat into one", () => {
    expect(cleanHashtags(["#ข่าว ไอที", "#ข่าวไอที", "＃ข่าวไอที", "#AI_news!", "#"])).toEqual([
      "#ข่าวไอที",
      "#AI_news",
    ]);
    expect(postText("ลองดู", ["#a", "#b"])).toBe("ลองดู\n\n#a #b");
    expect(
      withCredits("ลองดู", {
        music: { file: "/m/lofi-beat.mp3" },
        others: ["Photo by A on Pexels", "ลองดู"],
      }),
    ).toBe("ลองดู\n\nเพลง: lofi-beat\nPhoto by A on Pexels");
  });

  it("sends back hashtags inside the caption and too few distinct hashtags", async () => {
    const model = fakeModel([
      { caption: "กาแฟดี #กาแฟ", hashtags: ["#กาแฟ", "#กาแฟ", "#ร้าน กาแฟ"] },
      { caption: "กาแฟดี", hashtags: ["#กาแฟ", "#ร้านกาแฟ", "#ดริป"] },
    ]);
    const result = await writePostText({
      context: "",
      title: "",
      topic: "",
      spoken: ["กาแฟ"],
      onScreen: [],
    });
    expect(model.lastUserMessages()[1]).toContain(
      "- $.hashtags: need at least 3 distinct hashtags without spaces",
    );
    expect(model.lastUserMessages()[1]).toContain(
      "- $.caption: put hashtags in $.hashtags, not in the caption",
    );
    expect(model.lastUserMessages()[0]).toContain("Title: (untitled)");
    expect(result.hashtags).toEqual(["#กาแฟ", "#ร้านกาแฟ", "#ดริป"]);
  });
});

describe("partial JSON", () => {
  it.each([
    [
      '{"title": "กาแฟ", "beats": [{"beatId": "b1", "text": "สวัส',
      { title: "กาแฟ", beats: [{ beatId: "b1", text: "สวัส" }] },
    ],
    ['prose {"a": [1, 2', { a: [1, 2] }],
    ['{"a": tr', { a: null }],
    ['{"a": true, "b', { a: true, b: null }],
    ['{"a": "x\\', { a: "x" }],
    ['{"a": 1} trailing', { a: 1 }],
  ])("reads %s", (text, expected) => {
    expect(readPartialJson(text)).toEqual(expected);
  });

  it("previews a script cut off inside the first beat's text", () => {
    const preview = scriptPreview(
      '{"title": "ชื่อคลิป", "beats": [{"beatId": "b1", "text": "เปิดด้วยคำถ',
      beats,
    );
    expect(preview).toEqual({ title: "ชื่อคลิป", beats: [{ beat: beats[0], text: "เปิดด้วยคำถ" }] });
  });
});

describe("simulated AI", () => {
  // The canned answers load on demand; loaded once here, before the clock is faked.
  beforeAll(() => import("../ai/stub"));

  /** Moves the fake clock in 40 ms steps until the promise settles. */
  async function settle<T>(promise: Promise<T>): Promise<T> {
    let done = false;
    void promise.then(
      () => (done = true),
      () => (done = true),
    );
    for (let steps = 0; !done && steps < 1000; steps += 1) await vi.advanceTimersByTimeAsync(40);
    return promise;
  }

  it("answers every step itself when the developer switch is on, without calling the model", async () => {
    vi.useFakeTimers();
    const model = fakeModel([{}], { stubLlm: true });
    const result = await settle(
      writeScript({
        context: "",
        brief: { topic: "", note: "", lengthSec: 30, beats, speaker: "self" },
      }),
    );
    expect(model.requests()).toEqual([]);
    expect(result.title).toBe("สคริปต์ตัวอย่าง (AI จำลอง)");
    expect(result.usage.model).toBe("dev-stub");
  });

  it("streams 12 characters at a time", async () => {
    vi.useFakeTimers();
    fakeModel([{}], { stubLlm: true });
    const seen: string[] = [];
    const result = await settle(
      runJsonTask(
        {
          system: "## Task (captions)\nx",
          messages: [{ role: "user", content: "x" }],
          maxTokens: 100,
        },
        schema.object({ caption: schema.string(), hashtags: schema.list(schema.string()) }),
        "captions@1",
        { onText: (text) => seen.push(text) },
      ),
    );
    const whole = JSON.stringify({
      caption: result.value.caption,
      hashtags: result.value.hashtags,
    });
    expect(seen.at(-1)).toBe(whole);
    expect(seen.slice(0, -1).map((text) => Array.from(text).length)).toEqual(
      seen.slice(0, -1).map((_, i) => 12 * (i + 1)),
    );
    expect(seen).toHaveLength(Math.ceil(Array.from(whole).length / 12));
  });
});

describe("boardConceptOf", () => {
  it("reads a stored concept as written and leaves out what is not of its shape", () => {
    const stored = {
      title: "กาแฟ",
      window: { sourceId: "v1", start: 0, end: 30 },
      beats: [
        {
          label: "HOOK",
          kind: "hook",
          phraseIds: ["p1", 2, "p2"],
          visuals: [{ clipId: "b1", mode: "main" }, { clipId: "b2", mode: "side" }, "x"],
          note: "เปิด",
        },
        "beat",
        { label: "END", kind: "cta", phraseIds: [] },
      ],
      gaps: [{ beat: "END", suggestion: "ถ่ายเพิ่ม", optional: true }, null],
    };
    expect(boardConceptOf(stored)).toEqual({
      title: "กาแฟ",
      beats: [
        {
          label: "HOOK",
          kind: "hook",
          phraseIds: ["p1", "p2"],
          visuals: [{ clipId: "b1", mode: "main" }],
          note: "เปิด",
        },
        { label: "END", kind: "cta", phraseIds: [] },
      ],
      gaps: [{ beat: "END", suggestion: "ถ่ายเพิ่ม", optional: true }],
    });
    expect(boardConceptOf(undefined)).toEqual({ title: "", beats: [], gaps: [] });
  });
});
