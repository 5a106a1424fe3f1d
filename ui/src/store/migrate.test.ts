// @vitest-environment node
import { describe, expect, it } from "vitest";
import { migrateChannelList, migrateProject } from "./migrate";
import { readProjectRecords } from "../lib/project/readRecords";
import { savedClip } from "../lib/project/records.test-util";
import { sampleProject } from "../lib/project/sample";
import { SCHEMA_VERSION } from "../lib/project/types";

const doc = (patch: Record<string, unknown> = {}) => ({ id: "p-1", channelId: "ch-1", ...patch });

describe("migrateProject", () => {
  it("refuses a newer schema with the update message", () => {
    expect(() => migrateProject(5, doc())).toThrow(
      "ไฟล์นี้มาจากแอปเวอร์ชันใหม่กว่า (schema 5) อัปเดตแอปก่อนเปิด",
    );
  });

  it.each([
    ["rendered clip", [{ id: "c", renders: { "9:16": { outPath: "/r.mp4" } } }], 7],
    ["kept version", [{ id: "c", renders: {}, versions: [{ n: 1 }] }], 7],
    ["empty render record", [{ id: "c", renders: { "9:16": {} } }], 6],
    ["no clips", [], 6],
  ])("version 3 at step 6 with %s → step %s", (_name, clips, step) => {
    expect(migrateProject(3, doc({ step: 6, clips })).step).toBe(step);
  });

  it("renumbers steps from version 2 and repairs missing steps", () => {
    expect(migrateProject(2, doc({ step: 5 })).step).toBe(6);
    expect(migrateProject(2, doc({ step: 2 })).step).toBe(2);
    expect(migrateProject(3, doc({ step: "x" })).step).toBe(1);
  });

  it("gives old voice-over clips their keys and their pasted script", () => {
    const project = migrateProject(
      1,
      doc({
        brief: { ratio: "1:1" },
        pastedScript: "บทที่วางไว้",
        clips: [
          { id: "clip-vo", voiceover: { scenes: [] } },
          { id: "other", title: "x" },
        ],
      }),
    );
    expect(project.clips[0]).toMatchObject({
      storyOptionId: "voiceover",
      ratios: ["1:1"],
      scenes: [],
      pastedScript: "บทที่วางไว้",
    });
    expect(project.clips[1]).toEqual({ id: "other", title: "x" });
  });

  it("does not copy the pasted script onto a clip made from footage", () => {
    const project = migrateProject(
      0,
      doc({ pastedScript: "บท", clips: [{ id: "v", voiceover: { fromFootage: true } }] }),
    );
    expect(project.clips[0].pastedScript).toBeUndefined();
  });

  it("fills missing lists and refuses documents without ids", () => {
    expect(migrateProject(4, doc())).toMatchObject({
      override: {},
      beats: [],
      script: [],
      footage: [],
      storyOptions: [],
      clips: [],
    });
    const complete = migrateProject(4, doc());
    expect(migrateProject(4, complete)).toBe(complete);
    expect(() => migrateProject(4, { id: "p" })).toThrow("ไฟล์โปรเจกต์ไม่ถูกต้อง");
    expect(() => migrateProject(0, "text")).toThrow("ไฟล์โปรเจกต์ไม่ถูกต้อง");
  });
});

describe("migrateChannelList", () => {
  it("turns a bare version-0 list into a list with the first channel active", () => {
    expect(migrateChannelList(0, [{ id: "a" }, { id: "b" }])).toEqual({
      channels: [{ id: "a" }, { id: "b" }],
      activeChannelId: "a",
    });
    expect(migrateChannelList(0, [])).toEqual({ channels: [], activeChannelId: "" });
  });

  it("keeps a valid active id and repairs a stale one", () => {
    const channels = [{ id: "a" }, { id: "b" }];
    expect(migrateChannelList(4, { channels, activeChannelId: "b" }).activeChannelId).toBe("b");
    expect(migrateChannelList(4, { channels, activeChannelId: "gone" }).activeChannelId).toBe("a");
  });

  it("refuses what is not a channel list, and newer files", () => {
    expect(() => migrateChannelList(4, { channels: "x" })).toThrow("ไฟล์ช่องไม่ถูกต้อง");
    expect(() => migrateChannelList(5, { channels: [] })).toThrow("(schema 5)");
  });
});

describe("the clip records at the door", () => {
  const saved = () => {
    const project = sampleProject("ch-1");
    return { ...project, clips: [...project.clips, savedClip()] };
  };

  it("reads and writes a project saved by today's page byte for byte", () => {
    const text = JSON.stringify(saved());
    const read = readProjectRecords(migrateProject(SCHEMA_VERSION, JSON.parse(text)));
    expect(JSON.stringify(read)).toBe(text);
  });

  it("sets aside what fails in the clips and the parked stories' clips, and nothing else", () => {
    const project = saved();
    const doc = {
      ...project,
      clips: [project.clips[0], { ...savedClip(), music: "none" }],
      parkedStories: { speech: { storyOptions: [], clips: [{ id: "p", finish: { logo: 1 } }] } },
    };
    const read = readProjectRecords(migrateProject(SCHEMA_VERSION, doc));
    expect(read.clips[0]).toBe(project.clips[0]);
    expect(read.clips[1]).toEqual({
      ...savedClip(),
      music: undefined,
      setAside: { music: "none" },
    });
    expect(read.parkedStories?.speech?.clips[0]).toEqual({
      id: "p",
      finish: {},
      setAside: { "finish.logo": 1 },
    });
  });
});
