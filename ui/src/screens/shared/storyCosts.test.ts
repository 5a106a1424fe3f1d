// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { CachedTranscript } from "../../flow/transcription";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, FootageItem, Project, StoryOption, Word } from "../../lib/project/types";
import { TEST_MODELS } from "../../bridge/aiSettings.test-util";
import { highlightSearchEstimate, storyboardsEstimate } from "./storyCosts";

const channel = sampleChannel();

/** A talk of `sentences` sentences of eight words, 0.4 s a word and a second between them. */
function talk(sentences: number): CachedTranscript {
  const words: Word[] = [];
  let t = 0.5;
  for (let s = 0; s < sentences; s++) {
    for (const text of ["ร้าน", "นี้", "คั่ว", "เมล็ด", "เอง", "ทุก", "เช้า", "ครับ"]) {
      words.push({ text, start: t, end: t + 0.35, type: "word", speaker: null } as Word);
      t += 0.4;
    }
    t += 1;
  }
  return { sourceId: "v1", language: "th", durationSec: Math.ceil(t), words };
}

const footage = {
  id: "v1",
  name: "talk.mp4",
  duration: "10:00",
  note: "",
  beatTag: { text: "", tone: "plain" },
  media: { path: "/p/talk.mp4", hash: "h1", width: 1080, height: 1920, durationSec: 600 },
  transcriptStatus: "done",
  sourceState: "ok",
} as FootageItem;

const option = (id: string, selected: boolean, concept = true): StoryOption =>
  ({
    id,
    kind: "ตามสคริปต์",
    tone: "plain",
    durationSec: 30,
    title: `เรื่อง ${id}`,
    shortTitle: id,
    shots: [],
    coverage: { text: "", level: "ok" },
    outline: [],
    selected,
    ratios: ["9:16"],
    ...(concept ? { concept: { kind: "speech", title: id, beats: [], gaps: [] } } : {}),
  }) as StoryOption;

function project(clips: Clip[] = []): Project {
  return {
    ...newProject(channel, "p1", "footage", "ร้านกาแฟ"),
    storyMode: "speech",
    footage: [footage],
    storyOptions: [
      option("a", true),
      option("b", true),
      option("c", false),
      option("d", true, false),
    ],
    clips,
  };
}

describe("building the chosen stories' storyboards", () => {
  const transcripts = { v1: talk(20) };

  it("prices one storyboard per selected story with a concept and no board yet", () => {
    const both = storyboardsEstimate(TEST_MODELS, project(), channel, transcripts)!;
    // The storyboard is the reasoning role's: its expected 1800 tokens are thought through thrice.
    expect(both.outputTokens).toBe(2 * 1800 * 3);
    expect(both.model).toBe(`${TEST_MODELS.reason} + ${TEST_MODELS.reason}`);

    const built = {
      id: "clip-a",
      storyOptionId: "a",
      title: "เรื่อง a",
      ratios: ["9:16"],
      scenes: [],
      board: { scenes: [], plans: [], totalSec: 10, warnings: [] },
    } as unknown as Clip;
    const one = storyboardsEstimate(TEST_MODELS, project([built]), channel, transcripts)!;
    expect(one.outputTokens).toBe(1800 * 3);
    expect(one.inputTokens).toBe(both.inputTokens / 2);
  });

  it("reads the footage the storyboard is built from", () => {
    const short = storyboardsEstimate(TEST_MODELS, project(), channel, { v1: talk(5) })!;
    const long = storyboardsEstimate(TEST_MODELS, project(), channel, { v1: talk(50) })!;
    expect(long.inputTokens).toBeGreaterThan(short.inputTokens);
  });

  it("prices nothing when no chosen story needs the AI", () => {
    const none = { ...project(), storyOptions: [option("a", false), option("d", true, false)] };
    expect(storyboardsEstimate(TEST_MODELS, none, channel, transcripts)).toBeNull();
  });
});

describe("searching a long recording for highlights", () => {
  it("prices the scans of the transcript and the ranking, more for a longer recording", () => {
    const choice = { count: 5, length: "short" as const };
    const hour = highlightSearchEstimate(
      TEST_MODELS,
      project(),
      channel,
      { v1: talk(900) },
      choice,
    )!;
    const short = highlightSearchEstimate(
      TEST_MODELS,
      project(),
      channel,
      { v1: talk(60) },
      choice,
    )!;
    // Scans by the fast model, then one ranking by the reasoning model.
    expect(hour.model.split(" + ").at(-1)).toBe(TEST_MODELS.reason);
    expect(
      hour.model
        .split(" + ")
        .slice(0, -1)
        .every((m) => m === TEST_MODELS.fast),
    ).toBe(true);
    expect(hour.model.split(" + ").length).toBeGreaterThan(short.model.split(" + ").length);
    expect(hour.inputTokens).toBeGreaterThan(short.inputTokens);
  });

  it("has no price when the search could not run", () => {
    const choice = { count: 5, length: "xl" as const };
    // Nothing transcribed; a recording shorter than the shortest segment asked for.
    expect(highlightSearchEstimate(TEST_MODELS, project(), channel, {}, choice)).toBeNull();
    expect(
      highlightSearchEstimate(TEST_MODELS, project(), channel, { v1: talk(5) }, choice),
    ).toBeNull();
  });
});
