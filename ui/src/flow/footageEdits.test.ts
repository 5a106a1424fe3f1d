// @vitest-environment node
// The footage step's edits of one item: its own shake-removal choice (or the channel's again) and
// the analysis kept on it, the other items left as they were.
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../lib/project";
import type { FootageItem, Project } from "../lib/project/types";
import {
  advanceDemoFootage,
  setFootageStab,
  setFootageStabilize,
  type StabilizeChoice,
} from "./footageEdits";

const item = (id: string, over: Partial<FootageItem> = {}) =>
  ({ id, name: `${id}.mp4`, stabilize: "on", ...over }) as FootageItem;
const project: Project = {
  ...newProject(sampleChannel(), "p1", "footage"),
  footage: [item("f1"), item("f2")],
};

describe("a footage item's shake removal", () => {
  it.each<[StabilizeChoice, unknown]>([
    ["channel", undefined],
    ["off", "off"],
    ["auto", "auto"],
  ])("the choice %s stores %s as the item's own", (choice, stored) => {
    const next = setFootageStabilize(project, "f1", choice);
    expect(next.footage[0]!.stabilize).toBe(stored);
    expect("stabilize" in next.footage[0]!).toBe(stored !== undefined);
    expect(next.footage[1]).toBe(project.footage[1]);
  });

  it("keeps the analysis on its item only", () => {
    const next = setFootageStab(project, "f2", { status: "done", hash: "h" });
    expect(next.footage[1]!.stab).toEqual({ status: "done", hash: "h" });
    expect(next.footage[0]).toBe(project.footage[0]);
  });

  it("leaves a project with nothing to pretend to transcribe as it is", () => {
    expect(advanceDemoFootage(project)).toBe(project);
    const demo = { ...project, footage: [item("f1", { transcribing: 50 })] };
    expect(advanceDemoFootage(demo).footage[0]!.transcribing).toBe(54);
  });
});
