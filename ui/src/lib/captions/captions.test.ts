// @vitest-environment node
import { describe, expect, it } from "vitest";
import { captionLook, type CaptionLook } from "../style";
import { defaultStyle } from "../project/defaults";
import {
  captionBudget,
  captionState,
  guessEmoji,
  popupEmoji,
  popupRuns,
  popupState,
  renderCaptions,
  stateRuns,
  validEmoji,
  wordSpans,
  type AnyCanvas,
  type CaptionCue,
} from ".";

const FRAME = { width: 1080, height: 1920 };

function look(patch: Partial<CaptionLook> = {}): CaptionLook {
  return { ...captionLook(defaultStyle().subtitle, "bold-pop", "#E11D48", FRAME), ...patch };
}

function cue(words: [string, number, number][], lines?: string[], kind = "thai"): CaptionCue {
  return {
    lines: lines ?? [words.map(([t]) => t).join(" ")],
    tokens: words.flatMap(([text, start, end], i) => [
      ...(i > 0 ? [{ text: " ", start, end: start, kind: "space" }] : []),
      { text, start, end, kind },
    ]),
    start: words[0]![1],
    end: words[words.length - 1]![2],
  };
}

describe("word spans", () => {
  it("finds each word in the display lines, across lines", () => {
    const spans = wordSpans(
      cue(
        [
          ["กิน", 0, 0.5],
          ["ข้าว", 0.5, 1],
          ["แล้ว", 1, 1.5],
        ],
        ["กิน ข้าว", "แล้ว"],
      ),
    );
    expect(spans.map((s) => s.parts)).toEqual([
      [{ line: 0, from: 0, to: 3 }],
      [{ line: 0, from: 4, to: 8 }],
      [{ line: 1, from: 0, to: 4 }],
    ]);
  });

  it("gives no spans when fewer than half of the tokens match the text", () => {
    expect(
      wordSpans(
        cue(
          [
            ["หนึ่ง", 0, 1],
            ["สอง", 1, 2],
            ["สาม", 2, 3],
          ],
          ["อื่น ๆ ทั้งหมด"],
        ),
      ),
    ).toEqual([]);
  });
});

describe("caption states", () => {
  const three = cue([
    ["ก", 0, 1],
    ["ข", 1, 2],
    ["ค", 2, 3],
  ]);

  it("colours 0 to 3 words with karaoke, one run each", () => {
    const l = look({ emphasis: "karaoke" });
    const runs = stateRuns(three, l, wordSpans(three), 30);
    expect(runs.map((r) => [r.start, r.end, r.state.spoken])).toEqual([
      [0, 1, 1],
      [1, 2, 2],
      [2, 3, 3],
    ]);
    expect(captionState(three, l, wordSpans(three), -0.5).spoken).toBe(0);
  });

  it("has no runs for a look without animation or karaoke", () => {
    expect(stateRuns(three, look({ emphasis: "color-pop" }), [], 30)).toEqual([]);
    expect(captionBudget([three], look({ emphasis: "none" }), [[]], 30).level).toBe(3);
  });

  it("pops in with an overshoot and settles", () => {
    const l = look({ animation: "pop", emphasis: "none" });
    const scales = [0, 0.09, 0.14, 0.2].map((t) => captionState(three, l, [], t).scale);
    expect(scales[0]).toBe(0.5);
    expect(Math.max(...scales)).toBeGreaterThan(1);
    expect(scales[3]).toBe(1);
  });

  it("falls back to 15 fps, then to no entrance, when the pills need too many images", () => {
    const many = Array.from({ length: 60 }, (_, c) =>
      cue(
        Array.from({ length: 5 }, (_, w): [string, number, number] => [
          `w${w}`,
          c * 3 + w * 0.5,
          c * 3 + w * 0.5 + 0.5,
        ]),
        undefined,
        "latin",
      ),
    );
    const pill = look({ animation: "pill" });
    const spans = many.map(wordSpans);
    // 1260 images at 30 fps, 780 at 15 fps, 300 without slides.
    expect(captionBudget(many, pill, spans, 30, 1300).level).toBe(0);
    expect(captionBudget(many, pill, spans, 30)).toMatchObject({ level: 1, fps: 15 });
    expect(captionBudget(many, pill, spans, 30, 700)).toMatchObject({ level: 2, fps: 30 });
    expect(captionBudget(many, pill, spans, 30, 250).level).toBe(3);
  });
});

describe("caption files", () => {
  function fakeCanvas(): AnyCanvas {
    return {
      width: 10,
      height: 10,
      getContext: () => null,
      toDataURL: () => "data:image/png;base64,AA==",
    } as unknown as AnyCanvas;
  }

  it("writes the still image of a 0.02 s cue but adds no overlay", async () => {
    const written: string[] = [];
    const overlays = await renderCaptions({
      clipId: "c1",
      cues: [cue([["สั้น", 1, 1.02]]), cue([["ยาว", 2, 3]])],
      frame: FRAME,
      pops: [],
      look: look({ emphasis: "none" }),
      projectDir: "/p",
      canvas: fakeCanvas(),
      write: async (_dir, rel) => void written.push(rel),
    });
    expect(written).toEqual([
      "render/c1/captions/1080x1920/000.png",
      "render/c1/captions/1080x1920/001.png",
    ]);
    expect(overlays).toEqual([
      {
        file: "render/c1/captions/1080x1920/001.png",
        startInOutput: 2,
        duration: 1,
        kind: "caption",
      },
    ]);
  });

  it("shows an animated caption through its run images", async () => {
    const written: string[] = [];
    const overlays = await renderCaptions({
      clipId: "c1",
      cues: [
        cue([
          ["ก", 0, 1],
          ["ข", 1, 2],
        ]),
      ],
      frame: FRAME,
      pops: [],
      look: look({ emphasis: "karaoke" }),
      projectDir: "/p",
      canvas: fakeCanvas(),
      write: async (_dir, rel) => void written.push(rel),
    });
    expect(written.slice(1)).toEqual(overlays.map((o) => o.file));
    expect(overlays.map((o) => [o.file.slice(-11), o.startInOutput, o.duration])).toEqual([
      ["000_m00.png", 0, 1],
      ["000_m01.png", 1, 1],
    ]);
  });

  it("stops with cancelled", async () => {
    await expect(
      renderCaptions({
        clipId: "c1",
        cues: [cue([["ก", 0, 1]])],
        frame: FRAME,
        pops: [],
        look: look(),
        canvas: fakeCanvas(),
        isCancelled: () => true,
      }),
    ).rejects.toMatchObject({ code: "cancelled", message: "ยกเลิกงานแล้ว" });
  });
});

describe("pop-up motions", () => {
  it("a pop of 1.4 s is hidden outside its hit, overshoots, and fades at its end", () => {
    expect(popupState("pop", -0.01, 1.4)).toEqual({ scale: 0, alpha: 0 });
    expect(popupState("pop", 1.4, 1.4)).toEqual({ scale: 0, alpha: 0 });
    const entering = [0.05, 0.1, 0.15, 0.2].map((p) => popupState("pop", p, 1.4).scale);
    expect(Math.max(...entering)).toBeGreaterThan(1);
    expect(popupState("pop", 0.5, 1.4)).toEqual({ scale: 1, alpha: 1 });
    const last = popupState("pop", 1.4 - 1e-6, 1.4);
    expect(last.scale).toBeCloseTo(0.88, 2);
  });

  it("a stamp of 0.5 s is still entering at 0.3 s; one of 0.3 s is already leaving at 0.2 s", () => {
    const entering = popupState("stamp", 0.3, 0.5);
    expect(entering.alpha).toBe(1);
    expect(entering.scale).toBeLessThan(1);
    const leaving = popupState("stamp", 0.25, 0.3);
    expect(leaving).toMatchObject({ scale: 0.94, alpha: 0.5, rotate: -0.122 });
  });

  it("merges equal frames into runs placed at the hit's time", () => {
    const runs = popupRuns("pop", 10, 1.4, 30);
    expect(runs[0]!.start).toBe(10);
    expect(runs[runs.length - 1]!.end).toBe(11.4);
    expect(runs.some((r) => r.end - r.start > 0.5)).toBe(true);
  });
});

describe("pop-up emoji", () => {
  it.each([
    ["ลดราคา 50%", "ลดราคา 50%", "💸"],
    ["เรียนรู้", "เรียนรู้", "🧠"],
    ["Top 5 tips", "", "💡"],
    ["ไม่มีอะไร", "", undefined],
  ])("guesses %s", (text, word, emoji) => {
    expect(guessEmoji(text, word)).toBe(emoji);
  });

  it("checks emoji and keeps a null emoji off", () => {
    expect(validEmoji("🔥")).toBe("🔥");
    expect(validEmoji("🔥🔥")).toBeUndefined();
    expect(validEmoji("a")).toBeUndefined();
    expect(validEmoji("1️⃣")).toBe("1️⃣");
    expect(validEmoji("❤")).toBe("❤️");
    expect(popupEmoji({ text: "ลดราคา", emoji: null }, "auto")).toBeUndefined();
    expect(popupEmoji({ text: "ลดราคา" }, "off")).toBeUndefined();
    expect(popupEmoji({ text: "ลดราคา", emojiAt: "after" }, "auto")).toEqual({
      emoji: "💸",
      at: "after",
    });
  });
});
