// @vitest-environment node
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, VoiceoverScene } from "../../lib/project/types";
import { reviewInputs } from "./scoreRun";

const channel = sampleChannel();
const project = newProject(channel, "p1", "script", "ทดสอบ");
const line = (id: string, durationSec: number): VoiceoverScene => ({
  id,
  beat: "POINT",
  text: "ร้านนี้คั่วเมล็ดเองทุกเช้า",
  voice: { path: `/p/voice/${id}.mp3`, durationSec },
});

describe("the score's facts", () => {
  it("count the clip's cards at the times the render lays them", () => {
    const clip: Clip = {
      id: "c1",
      storyOptionId: "voiceover",
      title: "กาแฟ",
      ratios: ["9:16"],
      scenes: [],
      voiceover: {
        scenes: [line("l1", 6), line("l2", 6)],
        gapSec: 0,
        tailSec: 0,
        warnings: [],
        createdAt: 1,
      },
      cards: [
        {
          id: "k1",
          sceneId: "l2",
          offsetSec: 1,
          spec: { template: "title", title: "ร้าน", durationSec: 2 },
        },
        // A card of a scene the clip no longer has is not laid.
        {
          id: "k2",
          sceneId: "gone",
          offsetSec: 0,
          spec: { template: "title", title: "x", durationSec: 2 },
        },
      ],
    };
    const { facts } = reviewInputs({ project, channel, clip, ratio: "9:16", transcripts: {} });
    expect(facts.cards).toBe(1);
  });
});
