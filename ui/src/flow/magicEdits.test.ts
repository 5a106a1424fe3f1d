// @vitest-environment node
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../lib/project";
import type { Project, StoryOption } from "../lib/project/types";
import { withOnlyStorySelected, withStepReached, withStoriesSelected } from "./magicEdits";

const story = (id: string, selected: boolean, ratios: StoryOption["ratios"]): StoryOption => ({
  id,
  kind: "สั้นกระชับ",
  tone: "plain",
  durationSec: 30,
  title: id,
  shortTitle: id,
  shots: [],
  coverage: { text: "", level: "ok" },
  outline: [],
  selected,
  ratios,
});

function project(options: StoryOption[]): Project {
  const p = newProject(sampleChannel(), "p1", "footage", "ทดสอบ");
  return { ...p, brief: { ...p.brief, ratio: "1:1" }, storyOptions: options };
}

const picked = (p: Project) => p.storyOptions.map((o) => [o.id, o.selected, o.ratios]);

describe("the one-click run's project edits", () => {
  it("selects the stories, giving one without sizes the project's size", () => {
    const p = project([story("a", false, []), story("b", false, ["16:9"]), story("c", false, [])]);
    expect(picked(withStoriesSelected(p, new Set(["a", "b"])))).toEqual([
      ["a", true, ["1:1"]],
      ["b", true, ["16:9"]],
      ["c", false, []],
    ]);
  });

  it("keeps one story selected and leaves the unselected ones as they are", () => {
    const p = project([story("a", true, []), story("b", true, []), story("c", false, [])]);
    expect(picked(withOnlyStorySelected(p, "b"))).toEqual([
      ["a", false, []],
      ["b", true, []],
      ["c", false, []],
    ]);
  });

  it("moves the wizard on but never back", () => {
    const p = project([]);
    expect(withStepReached({ ...p, step: 2 }, 5).step).toBe(5);
    expect(withStepReached({ ...p, step: 7 }, 5).step).toBe(7);
  });
});
