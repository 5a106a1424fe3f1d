// @vitest-environment node
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, FootageItem, Project, StartMode, WizardStep } from "../lib/project/types";
import { gateFixLabel, raisedStep, reachedStep, stepDone, stepGate } from "./gate";
import { clampStep, furthestStep, projectSteps, startStep, stepLabel } from "./steps";

const channel = sampleChannel();

function project(mode: StartMode, change: Partial<Project> = {}): Project {
  return { ...newProject(channel, "p-1", mode), ...change };
}

const footageItem = { id: "v1", name: "a.mp4" } as FootageItem;
const clip = (id: string, extra: Partial<Clip> = {}): Clip =>
  ({ id, storyOptionId: "s-1", title: id, ratios: ["9:16"], scenes: [], ...extra }) as Clip;
const boarded = (id: string, extra: Partial<Clip> = {}) =>
  clip(id, { board: { scenes: [], plans: [], totalSec: 30, warnings: [] }, ...extra });
const rendered = (id: string) =>
  boarded(id, { renders: { "9:16": { outPath: "/r.mp4" } as never } });

const MUSIC_HINT = 'กด "ตัดตามจังหวะเพลง" ในขั้นฟุตเทจก่อน';

describe("step gate", () => {
  it.each([
    [
      "footage project without footage, story",
      project("footage"),
      "story",
      "เพิ่มฟุตเทจก่อน",
      "footage",
    ],
    [
      "script project spoken by the creator, storyboard",
      project("script"),
      "storyboard",
      "เพิ่มฟุตเทจก่อน",
      "footage",
    ],
    [
      "music cut, story",
      project("footage", { storyMode: "music", footage: [footageItem] }),
      "story",
      `แบบตัดตามจังหวะเพลงไม่ต้องเลือกเรื่อง · ${MUSIC_HINT}`,
      "footage",
    ],
    [
      "music cut without clips, finish",
      project("footage", { storyMode: "music", footage: [footageItem] }),
      "finish",
      MUSIC_HINT,
      "footage",
    ],
    [
      "footage project with footage but no clips, storyboard",
      project("footage", { footage: [footageItem] }),
      "storyboard",
      "ให้ AI เสนอเรื่องและเลือกเรื่องก่อน",
      "story",
    ],
    [
      "long clip without clips, storyboard",
      project("longform", { footage: [footageItem] }),
      "storyboard",
      "ให้ AI หาช่วงเด็ดและเลือกช่วงก่อน",
      "story",
    ],
    [
      "clips without storyboards, finish",
      project("footage", { footage: [footageItem], clips: [clip("c1")] }),
      "finish",
      "สร้าง Storyboard ก่อน",
      "storyboard",
    ],
    [
      "clips without a render, export",
      project("footage", { footage: [footageItem], clips: [boarded("c1")] }),
      "export",
      "ตัดต่อก่อน",
      "render",
    ],
  ] as const)("closes: %s", (_name, p, step, reason, fix) => {
    expect(stepGate(p, step)).toEqual({ open: false, reason, fix });
  });

  it("always opens script and footage", () => {
    const p = project("footage", { storyMode: "music" });
    expect(stepGate(p, "script").open).toBe(true);
    expect(stepGate(p, "footage").open).toBe(true);
  });

  it("opens finish and render but not export for a footage project with clips but no render", () => {
    const p = project("footage", { footage: [footageItem], clips: [boarded("c1")] });
    expect(stepGate(p, "finish").open).toBe(true);
    expect(stepGate(p, "render").open).toBe(true);
    expect(stepGate(p, "export").open).toBe(false);
    const done = { ...p, clips: [boarded("c1"), rendered("c2")] };
    expect(stepGate(done, "export").open).toBe(true);
  });

  it("lets voice-over and pasted-script projects work without footage", () => {
    const voiced = project("voiceover");
    expect(stepGate(voiced, "story").open).toBe(true);
    expect(stepGate(voiced, "storyboard").open).toBe(true);
    expect(stepGate(voiced, "finish")).toMatchObject({ reason: "สร้าง Storyboard ก่อน" });
    expect(stepGate(project("pasted-script"), "storyboard").open).toBe(true);
    // A speaker changed in the project's own settings counts.
    const mixed = project("script", { override: { speaker: "mixed" } });
    expect(stepGate(mixed, "storyboard").open).toBe(true);
  });

  it("names the fixing step within the project's own steps", () => {
    expect(gateFixLabel(project("footage"), "footage")).toBe("← ไปขั้นที่ 1: ฟุตเทจ");
    expect(gateFixLabel(project("longform"), "story")).toBe("← ไปขั้นที่ 2: หาช่วงเด็ด");
    expect(gateFixLabel(project("footage", { storyMode: "music" }), "story")).toBe(
      "← ไปขั้น เลือกเรื่อง",
    );
    expect(gateFixLabel(project("script"), "render")).toBe("← ไปขั้นที่ 6: ตัดต่อ");
  });
});

describe("steps ticked as done", () => {
  const done = (p: Project, current: WizardStep | null) =>
    projectSteps(p).filter((step) => stepDone(p, step, current));
  const chosen = { id: "s-1", selected: true } as Project["storyOptions"][number];

  it.each<[string, Project, WizardStep | null, WizardStep[]]>([
    [
      "a voice-over project on its storyboard: footage and story were passed by",
      project("voiceover", { step: 4 }),
      "storyboard",
      ["script"],
    ],
    [
      "a voice-over project with pictures of its own and a chosen story",
      project("voiceover", { step: 6, footage: [footageItem], storyOptions: [chosen] }),
      "render",
      ["script", "footage", "story", "storyboard", "finish"],
    ],
    [
      "a footage project: every step before the furthest, but the open one",
      project("footage", { step: 5 }),
      "footage",
      ["story", "storyboard"],
    ],
    ["a project at its first step", project("script", { step: 1 }), null, []],
  ])("%s", (_, p, current, expected) => {
    expect(done(p, current)).toEqual(expected);
  });
});

describe("reaching a step", () => {
  const base = project("footage", {
    footage: [footageItem],
    clips: [boarded("c1"), rendered("c2")],
    step: 5,
  });

  it("counts the export of a clip that still needs a render as the render step", () => {
    expect(reachedStep(base, "export", "c1")).toBe("render");
    expect(raisedStep(base, "export", "c1")).toBe(6);
    expect(raisedStep(base, "export", "c2")).toBe(7);
    expect(raisedStep({ ...base, step: 6 }, "export", "c1")).toBeNull();
  });

  it("only raises, and only for a step the gate opens", () => {
    expect(raisedStep(base, "finish")).toBeNull();
    expect(raisedStep({ ...base, step: 2 }, "storyboard")).toBe(4);
    const noClips = project("footage", { footage: [footageItem], step: 2 });
    expect(raisedStep(noClips, "storyboard")).toBeNull();
  });

  it("repairs a step number outside 1..7", () => {
    expect(raisedStep({ ...base, step: 9 }, "footage")).toBe(2);
    expect(raisedStep({ ...base, step: Number.NaN }, "script")).toBe(1);
  });
});

describe("steps of a project", () => {
  it.each([
    [0, "script"],
    [9, "script"],
    [Number.NaN, "script"],
    [1, "script"],
    [4, "storyboard"],
    [7, "export"],
  ] as const)("a project at step %s resumes at %s", (step, expected) => {
    expect(furthestStep({ step })).toBe(expected);
    expect(clampStep(step)).toBeGreaterThanOrEqual(1);
  });

  it("leaves out the steps a kind of project skips and labels the rest", () => {
    expect(projectSteps(project("script"))).toHaveLength(7);
    expect(projectSteps(project("footage-vo"))[0]).toBe("footage");
    const music = project("script", { storyMode: "music" });
    expect(projectSteps(music)).toEqual(["footage", "storyboard", "finish", "render", "export"]);
    expect(stepLabel(music, "footage")).toBe("ขั้นที่ 1 จาก 5");
    expect(stepLabel(music, "story")).toBe("ไม่บังคับ");
    expect(stepLabel(project("longform"), "export")).toBe("ขั้นที่ 6 จาก 6");
  });

  it.each([
    ["script", "script"],
    ["voiceover", "script"],
    ["pasted-script", "storyboard"],
    ["footage", "footage"],
    ["footage-vo", "footage"],
    ["longform", "footage"],
  ] as const)("a new %s project opens at %s", (mode, step) => {
    expect(startStep(mode)).toBe(step);
  });
});
