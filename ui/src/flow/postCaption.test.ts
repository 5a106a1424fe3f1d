// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Project } from "../lib/project/types";
import { withPostCaption } from "./postCaption";

describe("the clip's post caption", () => {
  it("replaces the caption of one clip, fresh again, and leaves the others", () => {
    const old = { caption: "เก่า", hashtags: ["#a"], at: 1, stale: true };
    const project = {
      id: "p",
      clips: [
        { id: "c1", postCaption: old },
        { id: "c2", postCaption: old },
      ],
    } as unknown as Project;
    const next = withPostCaption(project, "c1", { caption: "ใหม่", hashtags: ["#b"] }, 5);
    expect(next.clips[0]!.postCaption).toEqual({ caption: "ใหม่", hashtags: ["#b"], at: 5 });
    expect(next.clips[1]).toBe(project.clips[1]);
    expect(project.clips[0]!.postCaption).toBe(old);
  });
});
