import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import { linkImportFetch, voiceList, voiceSynthesize } from "../../bridge";
import { linkImportUrl } from "../../bridge/shapes/linkUrl";
import type { ModelAnswer, ModelRequest } from "../ai";
import { defaultChannel } from "../project/defaults";
import {
  PreviewPlayer,
  dubCaptions,
  dubFontStack,
  dubGlossary,
  dubLanguage,
  dubNotes,
  dubSegments,
  fitDubLines,
  linkSourceLabel,
  segmentBudget,
  storyboardFingerprint,
  synthesizeDub,
  textUnits,
  tooLong,
  translateDub,
  voiceCacheKey,
  voiceCostHint,
  type DubBackEnd,
  type PreviewAudio,
} from ".";

afterEach(() => uninstallShell());

const en = dubLanguage("en")!;

describe("segments", () => {
  const word = (text: string, start: number, end: number, group = 1) => ({
    text,
    start,
    end,
    group,
  });

  it("splits at a 0.5 s pause and joins a short segment to its close neighbour", () => {
    const separate = dubSegments([word("สวัสดี", 0, 2), word("ครับ", 2.5, 4)], en);
    expect(separate.map((s) => [s.start, s.end])).toEqual([
      [0, 2],
      [2.5, 4],
    ]);
    const joined = dubSegments([word("สวัสดี", 0, 2), word("ครับ", 2.5, 3.4)], en);
    expect(joined.map((s) => [s.id, s.start, s.end, s.source])).toEqual([
      ["s1", 0, 3.4, "สวัสดีครับ"],
    ]);
    const groups = dubSegments([word("ก่อน", 0, 2, 1), word("หลัง", 2.1, 4, 2)], en);
    expect(groups).toHaveLength(2);
  });

  it("gives a 3 s English segment a budget of 38 and sends back 45 units but not 44", () => {
    expect(segmentBudget(3, en)).toBe(38);
    expect(textUnits("a".repeat(44), en)).toBe(44);
    expect(tooLong("a".repeat(44), 38, en)).toBe(false);
    expect(tooLong("a".repeat(45), 38, en)).toBe(true);
    expect(textUnits("Hi, there!", en)).toBe(8);
    expect(textUnits("你 好。", dubLanguage("zh")!)).toBe(2);
  });

  it("fingerprints the storyboard and recognises language names", () => {
    expect(storyboardFingerprint([{ ranges: [{ source: "v1", start: 1, end: 2.5 }] }])).toMatch(
      /^e-[0-9a-z]+$/,
    );
    expect(dubLanguage("ญี่ปุ่น")?.code).toBe("ja");
    expect(dubLanguage("KO")?.code).toBe("ko");
    expect(dubLanguage("Simplified Chinese (Mandarin)")?.code).toBe("zh");
    expect(dubFontStack('"Kanit", sans-serif', dubLanguage("ko")!)).toBe(
      '"Kanit", "Malgun Gothic", "Apple SD Gothic Neo", "Noto Sans KR", "Noto Sans CJK KR", sans-serif',
    );
    expect(dubFontStack('"Kanit"', dubLanguage("vi")!)).toBe(
      '"Segoe UI", "Arial", "Helvetica Neue", "Noto Sans", "Kanit"',
    );
  });

  it("lists the channel's Latin terms with their Thai forms", () => {
    const channel = defaultChannel("ch", "Zorvik Cafe", "Z", ["#000000", "#111111"]);
    channel.profile.bannedWords = "ดริปเปอร์ → Dripper · ลาเต้ → Latte";
    const glossary = dubGlossary(channel, "ร้านนี้ใช้ดริปเปอร์");
    expect(glossary).toEqual([
      { term: "Zorvik Cafe", heardAs: [] },
      { term: "Dripper", heardAs: ["ดริปเปอร์"] },
    ]);
  });
});

describe("fitting voiced lines", () => {
  it.each([
    ["fits", 2.0, "fit", 1, 2.0],
    ["slips into the silence", 2.6, "slip", 1, 2.6],
    ["is sped up", 3.0, "tempo", 1.091, 2.75],
    ["is sped up and slips", 3.9, "tempo-slip", 1.25, 3.12],
    ["is cut at the next line", 6, "cut", 1.6, 3.32],
  ] as const)("a line that %s", (_name, length, kind, tempo, placed) => {
    const [placement] = fitDubLines(
      [
        { id: "s1", start: 0, end: 2.4, length },
        { id: "s2", start: 3.4, end: 5, length: 1 },
      ],
      10,
    );
    expect(placement).toMatchObject({ kind, tempo, length: placed });
  });

  it("notes what it did", () => {
    const placements = fitDubLines(
      [
        { id: "s1", start: 0, end: 2.4, length: 3.9 },
        { id: "s2", start: 3.4, end: 5, length: 3.5 },
      ],
      6,
    );
    expect(dubNotes(placements)).toEqual([
      "เร่งเสียง 2 ท่อน",
      "เลื่อนเข้าช่วงเงียบ 1 ท่อน",
      "1 ท่อนเร็วกว่า 1.25 เท่า (ลองย่อคำแปล)",
    ]);
  });
});

describe("captions", () => {
  it("breaks the translation into timed captions and adds the Thai in dual mode", () => {
    const placement = { id: "s1", at: 1, tempo: 1, length: 4, slip: 0, kind: "fit" as const };
    const segment = {
      id: "s1",
      text: "This coffee costs only thirty baht. Try it today!",
      source: "กาแฟแก้วนี้ราคาแค่สามสิบบาท ลองเลย",
    };
    const captions = dubCaptions([placement], [segment], en, "translated", {
      lineChars: 20,
      lines: 1,
      targetChars: 20,
    });
    expect(captions.map((c) => c.text)).toEqual([
      "This coffee costs only",
      "thirty baht.",
      "Try it today!",
    ]);
    expect(captions[0]!.start).toBe(1);
    expect(captions.at(-1)!.end).toBe(5);
    const dual = dubCaptions([placement], [segment], en, "dual", {
      lineChars: 20,
      lines: 2,
      targetChars: 20,
    });
    expect(dual.every((c) => c.second !== undefined && c.second !== "")).toBe(true);
    expect(
      dubCaptions([placement], [segment], en, "off", { lineChars: 20, lines: 1, targetChars: 20 }),
    ).toEqual([]);
  });
});

describe("the dub step", () => {
  function model(...texts: string[]) {
    const requests: ModelRequest[] = [];
    const llm = async (request: ModelRequest): Promise<ModelAnswer> => {
      requests.push(request);
      return {
        text: texts[requests.length - 1] ?? "{}",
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

  const request = {
    lang: "en",
    segments: [
      { id: "s1", start: 0, end: 3, source: "ร้าน Zorvik เปิดแล้ว", budget: 38 },
      { id: "s2", start: 3.5, end: 5, source: "มาลองกัน", budget: 19 },
    ],
    glossary: [{ term: "Zorvik", heardAs: [] }],
    context: "# Channel: Zorvik",
  };

  it("asks again for missing ids, then once more for a segment too long or without its term", async () => {
    const fake = model(
      JSON.stringify({
        segments: [
          { id: "s1", text: "Zorvik is open" },
          { id: "s9", text: "x" },
        ],
      }),
      JSON.stringify({
        segments: [
          { id: "s1", text: "The shop is open now and everyone is welcome to come" },
          { id: "s2", text: "Come try it" },
        ],
      }),
      JSON.stringify({ segments: [{ id: "s1", text: "Zorvik is open now" }] }),
    );
    const result = await translateDub(request, { llm: fake.llm });
    expect(fake.requests[0]!.role).toBe("main");
    expect(fake.requests[0]!.system).toMatch(/^You are the AI dubbing editor inside Zorvik/);
    expect(fake.requests[0]!.messages[0]!.content).toContain(
      "s1 · 3.0 s · max 38 · ร้าน Zorvik เปิดแล้ว  [keep: Zorvik]",
    );
    expect(fake.requests[0]!.maxTokens).toBe(600 + 4 * 38 + 20 + 4 * 19 + 20);
    expect(fake.requests[1]!.messages.at(-1)!.content).toContain(
      "$.segments: missing ids s2; $.segments: unknown ids s9 (use only the given ids)".split(
        "; ",
      )[0],
    );
    expect(fake.requests[2]!.messages.at(-1)!.content).toBe(
      [
        "Some segments need another pass:",
        '- s1: too long: 52 > max 38 — shorten it; must contain "Zorvik" exactly',
        'Return ONLY these segment ids with the corrected text, same JSON schema ({"segments":[{"id","text"}]}).',
      ].join("\n"),
    );
    expect(result.texts).toEqual({ s1: "Zorvik is open now", s2: "Come try it" });
    expect(result.retried).toEqual(["s1"]);
    expect(result.warnings).toEqual([]);
    expect(result.usage).toEqual({ inputTokens: 30, outputTokens: 15 });
  });

  it("keeps the first texts and warns when the second pass fails", async () => {
    const fake = model(
      JSON.stringify({
        segments: [
          { id: "s1", text: "The shop opened" },
          { id: "s2", text: "Come" },
        ],
      }),
      "not json",
    );
    const result = await translateDub(request, { llm: fake.llm });
    expect(result.texts.s1).toBe("The shop opened");
    expect(result.warnings).toEqual(["ท่อน 1 · ไม่มีคำ Zorvik"]);
  });

  it("is answered by the simulated AI of development", async () => {
    const { simulatedAnswer } = await import("../ai/stub");
    const result = await translateDub(request, { llm: (req) => simulatedAnswer(req) });
    expect(Object.keys(result.texts)).toEqual(["s1", "s2"]);
  });

  it("refuses a language it does not know", async () => {
    await expect(
      translateDub({ ...request, lang: "fr" }, { llm: model().llm }),
    ).rejects.toMatchObject({
      code: "invalid_request",
      message: "ไม่รองรับภาษา fr",
    });
  });
});

describe("voicing a dub", () => {
  const backEnd = (): DubBackEnd & { calls: string[] } => {
    const calls: string[] = [];
    return {
      calls,
      synthesize: vi.fn(async (req) => {
        calls.push("synthesize");
        return req.lines.map((l: { id: string }) => ({
          id: l.id,
          path: `/p/voice/${l.id}.mp3`,
          durationSec: 3,
          cached: false,
          alignment: null,
        }));
      }),
      probe: vi.fn(async () => ({ duration: 3.0 }) as never),
      buildDub: vi.fn(async (_dir, pieces, totalSec, outPath) => {
        calls.push("build");
        return { outPath, duration: totalSec, pieces: pieces.length };
      }),
    };
  };
  const segments = [{ id: "s1", start: 0, end: 2.4, source: "ก", text: "Hello there", budget: 30 }];

  it("refuses a Khmer dub with an ElevenLabs voice before any synthesis", async () => {
    const b = backEnd();
    await expect(
      synthesizeDub(
        {
          projectDir: "/p",
          clipId: "c1",
          lang: "km",
          segments,
          totalSec: 5,
          provider: "elevenlabs",
          voiceId: "v",
          jobId: "dub-1",
        },
        undefined,
        b,
      ),
    ).rejects.toMatchObject({
      code: "invalid_request",
      message: "ElevenLabs ยังพากย์ภาษาเขมรไม่ได้ เลือกเสียง Gemini แทน",
    });
    expect(b.calls).toEqual([]);
  });

  it("voices each line, fits it and mixes the track", async () => {
    const b = backEnd();
    const messages: string[] = [];
    const dub = await synthesizeDub(
      {
        projectDir: "/p",
        clipId: "c1",
        lang: "en",
        segments: [...segments, { ...segments[0]!, id: "s2", start: 3.4, end: 5, text: "" }],
        totalSec: 10,
        provider: "gemini",
        voiceId: "Kore",
        jobId: "dub-1",
      },
      (m) => messages.push(m),
      b,
    );
    expect(b.synthesize).toHaveBeenCalledWith(
      expect.objectContaining({
        lines: [{ id: "dub-en-s1", text: "Hello there" }],
        style:
          "Speak natural, friendly English like a short-video narrator, clear and at a lively pace.",
        language: "en",
        jobId: "dub-1",
      }),
    );
    expect(messages).toEqual([
      "สร้างเสียงพากย์ 1 ท่อน",
      "สร้างเสียงพากย์ 1/1 ท่อน",
      "รวมเสียงพากย์เป็นแทร็กเดียว",
    ]);
    expect(b.buildDub).toHaveBeenCalledWith(
      "/p",
      [{ file: "/p/voice/dub-en-s1.mp3", at: 0, tempo: 1.091, maxDur: 2.75 }],
      10,
      "/p/render/c1/dub_en.wav",
      "dub-1",
    );
    expect(dub).toMatchObject({
      path: "/p/render/c1/dub_en.wav",
      made: 1,
      notes: ["เร่งเสียง 1 ท่อน"],
    });
  });
});

describe("voice client", () => {
  it("keys a line by provider, voice and a hash of its settings", () => {
    const key = voiceCacheKey("gemini", "Kore", {
      model: "m",
      style: "s",
      speed: 1,
      text: " สวัสดี ",
    });
    expect(key).toMatch(/^gemini:Kore:[0-9a-f]{8}$/);
    expect(
      voiceCacheKey("gemini", "Kore", { model: "m", style: "s", speed: 1, text: "สวัสดี" }),
    ).toBe(key);
    expect(voiceCostHint("gemini")).toMatch(/^≈ ฿\d+\.\d\d ต่อเสียงพากย์ 1 นาที$/);
    expect(voiceCostHint("elevenlabs")).toBeNull();
  });

  it("answers the mocks outside the app and checks the back end's replies", async () => {
    expect((await voiceList(false, "gemini")).map((v) => v.name)).toEqual([
      "Orus",
      "Kore",
      "Charon",
      "Aoede",
    ]);
    const [line] = await voiceSynthesize({
      projectDir: "/p",
      voiceId: "v",
      lines: [{ id: "a", text: "x".repeat(30) }],
      speed: 1,
    });
    expect(line).toMatchObject({ id: "a", durationSec: 2 });
    await expect(linkImportFetch("/p", "http://localhost/x", "link-1")).rejects.toMatchObject({
      code: "invalid_url",
    });

    const shell = new FakeShell().install();
    shell.answer = () => [{ id: "a", path: "/p/a.mp3" }];
    await expect(
      voiceSynthesize({ projectDir: "/p", voiceId: "v", lines: [{ id: "a", text: "x" }] }),
    ).rejects.toMatchObject({ code: "internal" });
  });

  it("stops a preview superseded by a later start and falls back to reading the file", async () => {
    new FakeShell().install();
    const played: string[] = [];
    const audio = (): PreviewAudio => ({
      src: "",
      onended: null,
      pause() {},
      play() {
        played.push(this.src);
        return this.src.startsWith("asset:") ? Promise.reject(new Error("no")) : Promise.resolve();
      },
    });
    globalThis.URL.createObjectURL ??= () => "blob:x";
    globalThis.URL.revokeObjectURL ??= () => {};
    const player = new PreviewPlayer({ createAudio: audio, readAudio: async () => btoa("RIFF") });
    const first = player.play("a", "/p/a.wav");
    await player.play("b", "/p/b.wav");
    await first;
    expect(player.state).toEqual({ activeKey: "b", status: "playing", error: null });
    expect(played.filter((p) => p.startsWith("blob:"))).toHaveLength(1);
  });
});

describe("link import", () => {
  it.each([
    ["youtu.be/abc", "https://youtu.be/abc"],
    ["https://www.tiktok.com/@a/video/1", "https://www.tiktok.com/@a/video/1"],
    ["https://user:pw@youtube.com/watch?v=1", null],
    ["http://192.168.1.10/clip", null],
    ["http://localhost:8080/x", null],
    ["ftp://example.com/x", null],
    ["-oProxy=x", null],
    ["https://example .com", null],
  ])("%s", (text, url) => {
    expect(linkImportUrl(text)).toBe(url);
  });

  it.each([
    ["https://m.youtube.com/watch?v=1", "YouTube"],
    ["https://youtu.be/1", "YouTube"],
    ["https://fb.watch/x", "Facebook"],
    ["https://twitter.com/a/status/1", "X"],
    ["https://www.vimeo.com/1", "vimeo.com"],
    ["not a url", "ลิงก์"],
  ])("names %s", (url, label) => {
    expect(linkSourceLabel(url)).toBe(label);
  });
});
