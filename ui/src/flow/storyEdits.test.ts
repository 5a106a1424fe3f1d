// @vitest-environment node
// The story step's edits by hand: each writes only its own part of the project, a kind chosen
// without a label keeps no stale one when cleared, and a length counts only once it is in range.
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../lib/project";
import type { Highlight, Project } from "../lib/project/types";
import {
  clearClipKind,
  moveHighlight,
  setClipKind,
  setCustomLength,
  settleCustomLength,
  toggleHighlight,
  toggleStoryPick,
  toggleStorySize,
} from "./storyEdits";

const base = (): Project => newProject(sampleChannel(), "p1", "footage");

const highlight = (id: string, selected = false): Highlight => ({
  id,
  sourceId: "f1",
  firstPhraseId: "a",
  lastPhraseId: "b",
  start: 1,
  end: 9,
  score: 80,
  stop: 8,
  content: 8,
  engage: 8,
  selected,
});

describe("the brief's edits", () => {
  it("sets a clip kind with its label and clears both", () => {
    const custom = setClipKind(base(), "custom:ck1", "รีวิวร้าน");
    expect(custom.brief).toMatchObject({ kind: "custom:ck1", kindLabel: "รีวิวร้าน" });
    const cleared = clearClipKind(custom);
    expect("kind" in cleared.brief || "kindLabel" in cleared.brief).toBe(false);
    expect(cleared.brief.topic).toBe(custom.brief.topic);
  });

  it.each([
    [45, 45],
    [0, "auto"],
  ] as const)("a typed length of %s s is followed as %s", (seconds, followed) => {
    const next = setCustomLength(base(), seconds);
    expect(next.brief).toMatchObject({ lengthPreset: "custom", customLengthSec: seconds });
    expect(next.override.lengthSec).toBe(followed);
  });

  it.each([
    [4, false],
    [5, true],
    [600, true],
    [601, false],
  ])("a typed length of %s s refits the beats only within 5-600 s (%s)", (seconds, fits) => {
    const typed = setCustomLength(base(), seconds);
    const settled = settleCustomLength(typed);
    if (!fits) {
      expect(settled).toBe(typed);
      return;
    }
    expect(settled.beats.reduce((sum, beat) => sum + beat.durationSec, 0)).toBe(seconds);
  });
});

describe("the picks among proposals and highlights", () => {
  const withOptions = (): Project => ({
    ...base(),
    brief: { ...base().brief, ratio: "1:1" },
    storyOptions: [
      { id: "o1", title: "หนึ่ง", ratios: [], selected: false },
      { id: "o2", title: "สอง", ratios: ["9:16"], selected: true },
    ] as Project["storyOptions"],
    highlights: [highlight("h1"), highlight("h2", true)],
  });

  it("picks a story in the brief's size and leaves the others", () => {
    const project = withOptions();
    const next = toggleStoryPick(project, "o1");
    expect(next.storyOptions[0]).toMatchObject({ selected: true, ratios: ["1:1"] });
    expect(next.storyOptions[1]).toBe(project.storyOptions[1]);
    expect(toggleStorySize(next, "o2", "16:9").storyOptions[1]!.ratios).toContain("16:9");
  });

  it("toggles and moves one highlight, marking a moved one as adjusted", () => {
    const project = withOptions();
    const toggled = toggleHighlight(project, "h2");
    expect(toggled.highlights!.map((h) => h.selected)).toEqual([false, false]);
    const span = { firstPhraseId: "c", lastPhraseId: "d", start: 3, end: 12 };
    const moved = moveHighlight(project, "h1", span);
    expect(moved.highlights![0]).toMatchObject({ ...span, adjusted: true, selected: false });
    expect(moved.highlights![1]).toBe(project.highlights![1]);
  });
});
