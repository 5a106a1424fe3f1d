// @vitest-environment node
// A dub edited by hand changes one language's record of one clip: every field it does not name,
// the other languages, unreadable records and other clips stay as they were.
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, Project } from "../lib/project/types";
import { editDub, type DubEdit } from "./dubEdits";
import type { DubRecord } from "../lib/project/records";

const en = {
  lang: "en",
  hookText: "Hi",
  captions: "translated",
  originalGain: 0.2,
  voice: { provider: "elevenlabs", voiceId: "v1" },
  segments: [
    { id: "s1", text: "one", source: "หนึ่ง", budget: 10, start: 0, end: 1 },
    { id: "s2", text: "two", source: "สอง", budget: 10, start: 1, end: 2 },
  ],
  future: { kept: true },
} as DubRecord;
const clip = (id: string): Clip => ({
  id,
  storyOptionId: `o-${id}`,
  title: id,
  ratios: ["9:16"],
  scenes: [],
  dubs: [en, { lang: "ja", hookText: "やあ" }, { nolang: true } as never],
});
const project: Project = {
  ...newProject(sampleChannel(), "p1", "footage"),
  clips: [clip("c1"), clip("c2")],
};

describe("a dub edited by hand", () => {
  it.each<[string, DubEdit, object]>([
    [
      "voice",
      { voice: { provider: "elevenlabs", voiceId: "v2", voiceName: "Ann" } },
      { voice: { provider: "elevenlabs", voiceId: "v2", voiceName: "Ann" } },
    ],
    ["hook", { hookText: "Hello" }, { hookText: "Hello" }],
    ["captions", { captions: "dual" }, { captions: "dual" }],
    ["original level", { originalGain: 0 }, { originalGain: 0 }],
    [
      "one line",
      { segment: "s2", text: "TWO" },
      { segments: [en.segments![0], { ...en.segments![1], text: "TWO" }] },
    ],
  ])("changes only its %s", (_name, edit, changed) => {
    const next = editDub(project, "c1", "en", edit);
    const [dub, ja, unreadable] = next.clips[0]!.dubs!;
    expect(dub).toEqual({ ...en, ...changed });
    expect(ja).toBe(project.clips[0]!.dubs![1]);
    expect(unreadable).toBe(project.clips[0]!.dubs![2]);
    expect(next.clips[1]).toBe(project.clips[1]);
  });

  it("changes nothing for a language or clip without a dub", () => {
    expect(editDub(project, "c1", "ko", { hookText: "x" }).clips).toEqual(project.clips);
    expect(editDub(project, "c9", "en", { hookText: "x" }).clips).toEqual(project.clips);
  });
});
