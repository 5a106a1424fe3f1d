// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  AVATAR_COLORS,
  SAMPLE_CLIP_ID,
  addFootage,
  channelInitials,
  coldOpenSceneId,
  defaultChannel,
  demoState,
  isEmptyDraft,
  makeId,
  newChannel,
  newProject,
  nextFootageId,
  normalizeChannelName,
  refillSampleProject,
  removeChannel,
  removeFootage,
  renameChannel,
  sampleChannel,
  sampleProject,
  settleDraft,
  switchStoryMode,
  withSamplePaths,
  type Channel,
  type FootageItem,
  type Project,
} from ".";

const channel = (id: string, patch: Partial<Channel> = {}): Channel => ({
  ...defaultChannel(id, `ช่อง ${id}`, "ช", ["#000000", "#111111"]),
  ...patch,
});

function footageItem(name: string): Omit<FootageItem, "id"> {
  return {
    name,
    duration: "0:10",
    note: "",
    beatTag: { text: "", tone: "plain" },
    media: { path: `/x/${name}`, hash: name, width: 1, height: 1, durationSec: 10, hasAudio: true },
    transcriptStatus: "queued",
    sourceState: "ok",
  };
}

describe("ids", () => {
  it("makes distinct general ids within one millisecond", () => {
    const a = makeId("p", 1000);
    const b = makeId("p", 1000);
    expect(a).toMatch(/^p-rs-[0-9a-z]+$/);
    expect(a).not.toBe(b);
  });

  it("never gives a removed footage number again", () => {
    let project = newProject(channel("c"), "p-1", "footage");
    project = addFootage(project, [footageItem("a"), footageItem("b"), footageItem("c")]);
    expect(project.footage.map((f) => f.id)).toEqual(["v1", "v2", "v3"]);
    project = removeFootage(project, ["v3"]);
    expect(nextFootageId(project)).toBe("v4");
    expect(addFootage(project, [footageItem("d")]).footage.map((f) => f.id)).toEqual([
      "v1",
      "v2",
      "v4",
    ]);
  });

  it("numbers a repeated cold open", () => {
    const clip = {
      scenes: [],
      board: {
        scenes: [{ id: "sc-cold", beat: "", keepPhraseIds: [] }],
        plans: [],
        totalSec: 0,
        warnings: [],
      },
    };
    expect(coldOpenSceneId(clip)).toBe("sc-cold-1");
  });
});

describe("newProject", () => {
  it("falls back to five beats for a channel without templates", () => {
    const project = newProject(
      channel("c", { structureTemplates: [], defaultTemplateId: "" }),
      "p-1",
      "script",
    );
    expect(project.beats.map((b) => b.kind)).toEqual(["hook", "point", "point", "case", "closer"]);
    expect(project.beats.reduce((sum, b) => sum + b.durationSec, 0)).toBe(60);
    expect(project.templateId).toBe("tpl-hook3");
    expect(project.script).toHaveLength(5);
    expect(project.script[0].tag).toBe("HOOK · 0:00–0:03");
  });

  it("fits the default template to the channel's length and sets up the start mode", () => {
    const c = channel("c");
    c.style.defaultLengthSec = 30;
    const project = newProject(c, "p-1", "pasted-script");
    expect(project.brief.lengthPreset).toBe(30);
    expect(project.beats.map((b) => b.durationSec)).toEqual([3, 8, 8, 7, 4]);
    expect(project.beats.every((b) => /^b-/.test(b.id))).toBe(true);
    expect(project).toMatchObject({
      step: 4,
      status: { text: "รอวางบท", tone: "plain" },
      override: { speaker: "ai-voice" },
      brief: { speaker: "ai-voice" },
    });
    expect(newProject(c, "p-2", "footage-vo")).toMatchObject({
      step: 2,
      storyMode: "footage-vo",
      status: { text: "รอฟุตเทจ" },
    });
    const odd = channel("c", { style: { ...c.style, defaultLengthSec: 45 } });
    expect(newProject(odd, "p-3", "longform").brief).toMatchObject({
      lengthPreset: "custom",
      customLengthSec: 45,
    });
  });

  it("is a draft until titled or touched", () => {
    const untitled = newProject(channel("c"), "p-1", "script");
    expect(isEmptyDraft(untitled)).toBe(true);
    expect(newProject(channel("c"), "p-2", "script", "  ทริปเชียงใหม่ ").draft).toBeUndefined();
    const typed = { ...untitled, brief: { ...untitled.brief, topic: "กาแฟ" } };
    expect(settleDraft(typed).draft).toBeUndefined();
    expect(settleDraft(untitled)).toBe(untitled);
  });
});

describe("channels", () => {
  it.each([
    ["ร้านกาแฟ ของฉัน", "รข"],
    ["my cafe", "MC"],
    ["ช่อง", "ช"],
    ["  !!! ... ", "?"],
    ["— ✨ —", "?"],
    ["เอ็ม 99", "อ9"],
  ])("initials of %s → %s", (name, initials) => {
    expect(channelInitials(name)).toBe(initials);
  });

  it("normalises names", () => {
    expect(normalizeChannelName("  a   b ")).toBe("a b");
    expect(Array.from(normalizeChannelName("ก".repeat(80)))).toHaveLength(60);
  });

  it("copies the active channel without its profile and picks an unused colour", () => {
    const base = channel("a", { color: [...AVATAR_COLORS[0].colors] });
    base.profile.about = "เกี่ยวกับช่อง";
    base.learnedRules = [{ id: "r", text: "x", enabled: true }];
    const made = newChannel(
      { channels: [base], activeChannelId: "a" },
      { name: " ช่อง  ใหม่ " },
      "ch-1",
    );
    expect(made).toMatchObject({
      id: "ch-1",
      name: "ช่อง ใหม่",
      initials: "ชห",
      color: AVATAR_COLORS[1].colors,
    });
    expect(made.profile.about).toBe("");
    expect(made.learnedRules).toEqual([]);
    expect(made.style).not.toBe(base.style);
  });

  it("renames only to a different non-empty name", () => {
    const c = channel("a");
    expect(renameChannel(c, "   ")).toBe(c);
    expect(renameChannel(c, c.name)).toBe(c);
    expect(renameChannel(c, "new name")).toMatchObject({ name: "new name", initials: "NN" });
  });

  it("refuses to remove the last channel or one with projects and no option", () => {
    const a = channel("a");
    const b = channel("b");
    const p = newProject(b, "p-1", "script", "x");
    expect(
      removeChannel({ channels: [a], projects: [], activeChannelId: "a" }, "a"),
    ).toBeUndefined();
    const state = { channels: [a, b], projects: [p], activeChannelId: "b" };
    expect(removeChannel(state, "b")).toBeUndefined();
    expect(removeChannel(state, "zz", { mode: "delete" })).toBeUndefined();
    expect(removeChannel(state, "b", { mode: "move", targetId: "b" })).toBeUndefined();

    const moved = removeChannel(state, "b", { mode: "move", targetId: "a" })!;
    expect(moved.projects[0].channelId).toBe("a");
    expect(moved.activeChannelId).toBe("a");
    const deleted = removeChannel(state, "b", { mode: "delete" })!;
    expect(deleted.projects).toEqual([]);
    expect(deleted.deletedProjects).toEqual([p]);
    expect(deleted.label).toBe("1 โปรเจกต์ของช่อง ช่อง b");
  });
});

describe("story mode switch", () => {
  it("parks the current stories and brings the other mode's back", () => {
    const base = sampleProject("c");
    const toSpeech = switchStoryMode(base, "speech");
    expect(toSpeech.storyOptions).toEqual([]);
    expect(toSpeech.clips).toEqual([]);
    expect(toSpeech.step).toBe(2);
    expect(toSpeech.status).toEqual({ text: "รอเสนอเรื่อง", tone: "blue" });
    expect(toSpeech.parkedStories?.["footage-vo"]?.clips).toBe(base.clips);

    const back = switchStoryMode(toSpeech, "footage-vo");
    expect(back.clips).toBe(base.clips);
    expect(back.parkedStories).toBeUndefined();
    expect(back.storyMode).toBe("footage-vo");
  });
});

describe("sample and demo", () => {
  it("refills a sample clip that lost its voice-over board, and holds no render it has not fetched", () => {
    const sample = sampleProject("sample-cafe");
    expect(refillSampleProject(sample)).toBe(sample);
    expect(sample.clips[0].renders).toEqual({});
    const render = {
      durationSec: 20,
      width: 360,
      height: 640,
      size: 0,
      captions: true,
      renderedAt: 0,
    };
    const stripped: Project = {
      ...sample,
      clips: sample.clips.map((c) =>
        c.id === SAMPLE_CLIP_ID
          ? {
              ...c,
              voiceover: undefined,
              renders: { "9:16": { ...render, outPath: "sample-finished.mp4" } },
            }
          : c,
      ),
    };
    const refilled = refillSampleProject(stripped).clips[0];
    expect(refilled.voiceover?.scenes).toHaveLength(5);
    expect(refilled.voiceover).toMatchObject({ gapSec: 0.25, tailSec: 0.6, fromFootage: true });
    // The stand-in an older sample stored for a video the page never held is no render.
    expect(refilled.renders).toEqual({});
    const fetched = {
      ...render,
      outPath: "/data/projects/sample-cafe-project/sample/sample-finished.mp4",
    };
    const kept = { ...sample, clips: [{ ...sample.clips[0], renders: { "9:16": fetched } }] };
    expect(refillSampleProject(kept)).toBe(kept);
  });

  it("names the sample pictures under the project's sample folder", () => {
    const sample = sampleProject("sample-cafe");
    expect(
      sample.footage.every(
        (f) => f.media.path.startsWith("sample/") && f.transcriptStatus === "no-audio",
      ),
    ).toBe(true);
    const placed = withSamplePaths(sample, "/data/projects/sample-cafe-project");
    expect(placed.footage[0].media.path).toBe(
      "/data/projects/sample-cafe-project/sample/cafe-01.jpg",
    );
    expect(withSamplePaths(sample, "C:\\p\\x").footage[0].media.path).toBe(
      "C:\\p\\x\\sample\\cafe-01.jpg",
    );
    expect(sampleChannel()).toMatchObject({ initials: "ก", color: ["#F59E0B", "#B45309"] });
  });

  it("demo content has three channels and five valid projects", () => {
    const demo = demoState();
    expect(demo.channels).toHaveLength(3);
    expect(demo.projects).toHaveLength(5);
    const channelIds = new Set(demo.channels.map((c) => c.id));
    expect(demo.projects.every((p) => channelIds.has(p.channelId) && !isEmptyDraft(p))).toBe(true);
    expect(new Set(demo.projects.map((p) => p.step)).size).toBeGreaterThanOrEqual(4);
  });
});
