// @vitest-environment node
// The script step's edits by hand: the title follows the brief only while it is not the
// creator's own, the length the writing follows matches the preset, a style or tone equal to the
// channel's is not kept as the project's, and a new structure keeps the sections already written.
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../lib/project";
import { MAX_TITLE_CHARS, NEW_PROJECT_TITLE } from "../lib/project/defaults";
import type { Channel, LengthPreset, Project } from "../lib/project/types";
import {
  clearToneWords,
  setHookStyle,
  setLengthPreset,
  setScriptBrief,
  setStructure,
  takePastedScriptOverFootage,
  toggleToneWord,
} from "./scriptEdits";

const channel: Channel = {
  ...sampleChannel(),
  profile: { ...sampleChannel().profile, tone: ["สนุก"] },
};
const base = (over: Partial<Project> = {}): Project => ({
  ...newProject(channel, "p1", "script"),
  ...over,
});
const briefed = (topic: string, title: string) =>
  base({ title, brief: { ...base().brief, topic, note: "" } });

describe("the brief typed in the script step", () => {
  it.each([
    ["a new project's title", "", NEW_PROJECT_TITLE, "ร้านกาแฟ\nรายละเอียด", "ร้านกาแฟ"],
    ["a title that was the first line", "กาแฟ\nเดิม", "กาแฟ", "ชาไทย\nต่อ", "ชาไทย"],
    ["the creator's own title", "กาแฟ", "คลิปของฉัน", "ชาไทย", "คลิปของฉัน"],
    ["a blank first line skipped", "", NEW_PROJECT_TITLE, "\n  \nบรรทัดสอง", "บรรทัดสอง"],
  ])("keeps the title in step with the brief: %s", (_case, topic, title, text, expected) => {
    const next = setScriptBrief(briefed(topic, title), text);
    expect(next.title).toBe(expected);
    expect(next.brief).toMatchObject({ topic: text, note: "" });
  });

  it("cuts a followed title at the title's limit and drops a note folded into the topic", () => {
    const long = "ก".repeat(MAX_TITLE_CHARS + 5);
    const before = base({
      brief: { ...base().brief, topic: "", note: "หมายเหตุ" },
      override: { ...base().override, note: "หมายเหตุ" },
    });
    const next = setScriptBrief(before, long);
    expect([...next.title].length).toBe(MAX_TITLE_CHARS);
    expect(next.override.note).toBeUndefined();
    // A title cut that way still counts as following the first line.
    expect(setScriptBrief(next, `${long}\nต่อ`).title).toBe(next.title);
  });
});

describe("the settings the writing follows", () => {
  it.each([
    ["auto", "auto"],
    ["custom", 42],
    [30, 30],
  ] as [LengthPreset, number | "auto"][])("preset %s follows %s", (preset, followed) => {
    const project = base({ brief: { ...base().brief, customLengthSec: 42 } });
    expect(setLengthPreset(project, preset).override.lengthSec).toBe(followed);
  });

  it("keeps a hook style and tone words only where they differ from the channel's", () => {
    const own = setHookStyle(base(), "question", "story");
    expect(own.override.hookType).toBe("question");
    expect("hookType" in setHookStyle(own, "story", "story").override).toBe(false);

    const added = toggleToneWord(base(), channel, "จริงจัง");
    expect(added.override.tone).toEqual(["สนุก", "จริงจัง"]);
    expect(toggleToneWord(added, channel, "สนุก").override.tone).toEqual(["จริงจัง"]);
    expect("tone" in clearToneWords(added).override).toBe(false);
  });
});

describe("the structure and a pasted script", () => {
  it("keeps the written sections of the beats that stay and starts new ones empty", () => {
    const project = base();
    const [first] = project.beats;
    const written = {
      ...project,
      script: project.script.map((line) =>
        line.beatId === first!.id ? { ...line, text: "เปิดเรื่อง" } : line,
      ),
      templateId: "ai",
      aiBeats: true,
    };
    const added = { id: "b-new", kind: "point" as const, label: "ใหม่", durationSec: 10 };
    const next = setStructure(written, [first!, added]);
    expect(next).toMatchObject({ templateId: "custom", aiBeats: false });
    expect(next.script.map((line) => [line.beatId, line.text])).toEqual([
      [first!.id, "เปิดเรื่อง"],
      ["b-new", ""],
    ]);
  });

  it("takes a pasted script over footage, keeping a montage already chosen", () => {
    const made = { beats: [], script: [], pastedScript: "บท" };
    const chosen = { role: "directions" as const, pace: 3 };
    const next = takePastedScriptOverFootage(base({ scriptMontage: chosen }), made);
    expect(next).toMatchObject({
      templateId: "custom",
      startMode: "footage-vo",
      storyMode: "footage-vo",
      pastedScript: "บท",
      scriptMontage: chosen,
    });
    expect(takePastedScriptOverFootage(base(), made).scriptMontage).toEqual({
      role: "narration",
      pace: "auto",
    });
  });
});
