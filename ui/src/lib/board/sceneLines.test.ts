// @vitest-environment node
// A scene's subtitle lines and what a picked sentence does to the clip.
import { describe, expect, it } from "vitest";
import { transcript, w } from "../cut/testFixtures";
import type { Channel, Clip } from "../project/types";
import type { Phrase } from "../thai";
import {
  liftToOpening,
  pressLineWord,
  rememberWord,
  replaceHook,
  sceneLines,
  selectionFacts,
} from "./sceneLines";

// Two sentences in one source: words 0-2 and 4-6 (word 3 a blank between them).
const words = [
  w("ร้าน", 0, 0.4),
  w("นี้", 0.4, 0.8),
  w("อร่อย", 0.8, 1.4),
  w("", 1.4, 2, "spacing"),
  w("ราคา", 2, 2.5),
  w("100", 2.5, 3),
  w("บาท", 3, 3.4),
];
const transcripts = { a: transcript(words, 4) };
const phrases: Phrase[] = [
  { id: "a#1", sourceId: "a", start: 0, end: 1.4, text: "ร้านนี้อร่อย", firstWord: 0, lastWord: 2 },
  { id: "a#2", sourceId: "a", start: 2, end: 3.4, text: "ราคา 100 บาท", firstWord: 4, lastWord: 6 },
];

function clip(extra: Partial<Clip> = {}): Clip {
  return {
    id: "c",
    storyOptionId: "o",
    title: "t",
    ratios: ["9:16"],
    scenes: [],
    board: {
      scenes: [
        { id: "s1", beat: "HOOK", keepPhraseIds: ["a#1"], captionHighlights: ["อร่อย"] },
        { id: "s2", beat: "POINT", keepPhraseIds: ["a#2"], captionHighlights: ["100"] },
      ],
    },
    tightness: {
      level: 5,
      trim: { targetSec: 10, dropped: [{ phraseId: "a#2" }, { phraseId: "a#9" }], at: 1 },
    },
    ...extra,
  } as Clip;
}

describe("subtitle lines", () => {
  it("shows a range's words without those cut by hand, and the edited text", () => {
    const c = clip({
      tightness: { level: 2, manual: [{ sourceId: "a", firstWord: 1, lastWord: 1, text: "นี้" }] },
      captionEdits: [
        { sourceId: "a", firstWord: 4, lastWord: 6, text: "ราคาร้อยบาท", was: "ราคา100บาท" },
      ],
    });
    const lines = sceneLines(
      {
        ranges: [
          { source: "a", start: 0, end: 1.4 },
          { source: "a", start: 2, end: 3.4 },
        ],
      },
      transcripts,
      c,
    );
    expect(lines.map((l) => [l.words.map((x) => x.text), l.text, l.edited])).toEqual([
      [["ร้าน", "อร่อย"], "ร้านอร่อย", false],
      [["ราคา", "100", "บาท"], "ราคาร้อยบาท", true],
    ]);
  });

  it.each([
    ["first press selects", null, ["a", 2], { sourceId: "a", first: 2, last: 2 }],
    [
      "a second word extends back",
      { sourceId: "a", first: 5, last: 5 },
      ["a", 0],
      { sourceId: "a", first: 0, last: 5 },
    ],
    [
      "after a span it starts again",
      { sourceId: "a", first: 0, last: 2 },
      ["a", 4],
      { sourceId: "a", first: 4, last: 4 },
    ],
    [
      "another source starts again",
      { sourceId: "a", first: 0, last: 0 },
      ["b", 3],
      { sourceId: "b", first: 3, last: 3 },
    ],
  ] as const)("%s", (_, sel, [source, index], expected) => {
    expect(pressLineWord(sel, source, index)).toEqual(expected);
  });

  it("reads the selection with a space only next to Latin letters and digits", () => {
    expect(selectionFacts({ sourceId: "a", first: 2, last: 6 }, transcripts)).toEqual({
      text: "อร่อยราคา 100 บาท",
      sec: 2.6,
      single: false,
    });
  });
});

describe("a picked sentence", () => {
  const second = { sourceId: "a", first: 4, last: 5 };

  it("lifted to the opening becomes a cold open of those words, wanted again by the trim", () => {
    const out = liftToOpening(clip(), "s2", second, phrases, transcripts)!;
    const [cold, ...rest] = out.clip.board!.scenes;
    expect(cold).toMatchObject({
      id: out.coldId,
      keepPhraseIds: ["a#2"],
      coldOpenOf: "s2",
      wordSpan: { sourceId: "a", firstWord: 4, lastWord: 5 },
      captionHighlights: ["100"],
    });
    expect(rest.map((s) => s.id)).toEqual(["s1", "s2"]);
    expect(out.clip.topUp).toEqual({ coldOpen: true });
    expect(out.clip.tightness!.trim!.dropped).toEqual([{ phraseId: "a#9" }]);

    // Lifting again from the cold open itself keeps its source scene and replaces it.
    const again = liftToOpening(
      out.clip,
      out.coldId,
      { sourceId: "a", first: 4, last: 4 },
      phrases,
      transcripts,
    )!;
    expect(again.clip.board!.scenes.filter((s) => s.coldOpenOf !== undefined)).toHaveLength(1);
    expect(again.clip.board!.scenes[0]!.coldOpenOf).toBe("s2");
  });

  it("in place of the hook: the hook says it, highlights only what it still says", () => {
    const out = replaceHook(clip(), second, phrases, transcripts)!;
    expect(out.board!.scenes[0]).toMatchObject({
      id: "s1",
      keepPhraseIds: ["a#2"],
      wordSpan: { sourceId: "a", firstWord: 4, lastWord: 5 },
      captionHighlights: [],
    });
    expect(out.tightness!.trim!.dropped).toEqual([{ phraseId: "a#9" }]);
  });

  it("does nothing without a board or a phrase under the words", () => {
    expect(
      liftToOpening(clip({ board: undefined }), "s1", second, phrases, transcripts),
    ).toBeNull();
    expect(
      replaceHook(clip(), { sourceId: "zz", first: 0, last: 1 }, phrases, transcripts),
    ).toBeNull();
  });
});

it("remembers a word once, whatever its letter case", () => {
  const ch = { rules: { vocabulary: ["Zorvik"] } } as unknown as Channel;
  expect(rememberWord(ch, "zorvik")).toBe(ch);
  expect(
    (rememberWord(ch, " คาปูชิโน่ ").rules as unknown as { vocabulary: string[] }).vocabulary,
  ).toEqual(["Zorvik", "คาปูชิโน่"]);
});
