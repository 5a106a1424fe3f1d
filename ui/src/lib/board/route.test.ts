// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Clip, Project } from "../project/types";
import { boardScreenOf } from "./route";

const footageClip = { id: "a", scenes: [] } as unknown as Clip;
const voClip = { id: "v", scenes: [], voiceover: { scenes: [] } } as unknown as Clip;
const beatClip = {
  id: "b",
  scenes: [],
  voiceover: { scenes: [], beatCut: { bpm: 120 } },
} as unknown as Clip;
const project = (change: Partial<Project> = {}) =>
  ({ startMode: "footage", brief: {}, override: {}, clips: [], ...change }) as unknown as Project;

describe("the storyboard route's screen", () => {
  it.each([
    ["a footage clip", project(), footageClip, "footage"],
    ["a voice-over clip", project(), voClip, "voiceover"],
    ["a clip cut to the beat", project(), beatClip, "music"],
    ["a music project's voice-over clip", project({ storyMode: "music" }), voClip, "music"],
    ["a music project's footage clip", project({ storyMode: "music" }), footageClip, "footage"],
    ["a music project without clips", project({ storyMode: "music" }), undefined, "music"],
    [
      "a pasted script without clips",
      project({ startMode: "pasted-script" }),
      undefined,
      "voiceover",
    ],
    [
      "an AI speaker set on the project without clips",
      project({ override: { speaker: "ai-voice" } }),
      undefined,
      "voiceover",
    ],
    [
      "the project's own speaker over the brief's",
      project({ override: { speaker: "self" }, brief: { speaker: "mixed" } as Project["brief"] }),
      undefined,
      "footage",
    ],
    ["a footage project without clips", project(), undefined, "footage"],
  ] as const)("%s", (_name, p, clip, screen) => {
    expect(boardScreenOf(p, clip)).toBe(screen);
  });
});
