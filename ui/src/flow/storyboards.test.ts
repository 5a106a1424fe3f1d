import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../lib/project";
import type { Project, StoryOption } from "../lib/project/types";
import { clipsForStories } from "./storyboards";

const option = (id: string, ratios: StoryOption["ratios"], selected = true): StoryOption =>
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
    ratios,
    concept: { kind: "speech", title: id, beats: [], gaps: [] },
  }) as StoryOption;

describe("clip records of the chosen stories", () => {
  it("makes one clip per selected story with its ratios, and updates one that exists", () => {
    const base = newProject(sampleChannel(), "p1", "footage", "ทดสอบ");
    const project: Project = {
      ...base,
      storyMode: "speech",
      storyOptions: [
        option("s1", ["9:16"]),
        option("s2", ["9:16", "1:1"]),
        option("s3", ["9:16"], false),
      ],
      clips: [
        {
          id: "clip-s1",
          storyOptionId: "s1",
          title: "เก่า",
          ratios: ["1:1"],
          scenes: [],
          hookText: "คงไว้",
        },
      ],
    };
    const { clips, built } = clipsForStories(project);
    expect(built).toEqual(["clip-s1", "clip-s2"]);
    expect(clips.map((clip) => [clip.id, clip.ratios, clip.title])).toEqual([
      ["clip-s1", ["9:16"], "เรื่อง s1"],
      ["clip-s2", ["9:16", "1:1"], "เรื่อง s2"],
    ]);
    expect(clips[0].hookText).toBe("คงไว้");
  });
});
