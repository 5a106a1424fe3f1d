// @vitest-environment node
import { beforeEach, describe, expect, it } from "vitest";
import type { Channel, Clip, Project } from "../project/types";
import { buildPhrases } from "../thai";
import { coldOpenGap, coldOpenScene, coldOpenScore, pickColdOpen } from "./coldOpen";
import { cutOptions, planKey } from "./levels";
import { planBoard } from "./plan";
import { talk, transcript } from "./testFixtures";
import {
  createCutTools,
  type CutToolDeps,
  type SmoothRequest,
  type TrimRequest,
  type UpdateOptions,
} from "./tools";
import type { PlanScene, ScenePlan } from "./types";

const words = talk([
  ["สวัสดี", "ครับ", "ทุกคน"],
  ["วันนี้", "จะ", "มา", "เล่า", "เรื่อง", "ร้าน", "กาแฟ"],
  ["ร้าน", "เปิด", "มา", "เอ่อ", "สาม", "ปี", "แล้ว", "ครับ"],
  ["ทำไม", "กาแฟ", "แก้ว", "ละ", "100", "บาท", "ถึง", "ขายดี"],
  ["เพราะ", "อร่อย", "ครับ"],
  ["ฝาก", "กด", "ติดตาม", "ด้วย", "นะ", "ครับ"],
]);
const v1 = transcript(words, 40);
const phrases = buildPhrases(words, "v1");
const speech = { phrases, transcripts: { v1 } };
const filler = words.findIndex((x) => x.text === "เอ่อ");

const scenes = (): PlanScene[] => [
  {
    id: "sc1",
    beat: "HOOK",
    kind: "hook",
    keepPhraseIds: ["v1#1", "v1#2"],
    onScreenText: "กาแฟแก้วละร้อย",
  },
  { id: "sc2", beat: "POINT", kind: "point", keepPhraseIds: ["v1#3"] },
  {
    id: "sc3",
    beat: "POINT",
    kind: "point",
    keepPhraseIds: ["v1#4", "v1#5"],
    captionHighlights: ["100", "ไม่มี"],
  },
  { id: "sc4", beat: "CLOSER", kind: "closer", keepPhraseIds: ["v1#6"] },
];

const channel = {
  id: "ch",
  rules: { removeFillers: true, removeSilence: true, cutLevel: 2 },
} as unknown as Channel;

function newClip(): Clip {
  return {
    id: "c1",
    storyOptionId: "s1",
    title: "กาแฟ",
    ratios: ["9:16"],
    scenes: [],
    board: { scenes: scenes(), plans: [], totalSec: 0, warnings: [] },
    renders: {
      "9:16": { outPath: "/x.mp4", durationSec: 1, width: 1, height: 1, size: 1, captions: 0 },
    },
    postCaption: { caption: "โพสต์", hashtags: [], at: 1 },
  };
}

interface Harness {
  deps: CutToolDeps;
  project: () => Project;
  clip: () => Clip;
  updates: (UpdateOptions | undefined)[];
  jobs: string[];
  trimRequests: TrimRequest[];
}

function harness(over: Partial<CutToolDeps> = {}): Harness {
  let project = { id: "p1", channelId: "ch", clips: [newClip()] } as unknown as Project;
  const updates: (UpdateOptions | undefined)[] = [];
  const jobs: string[] = [];
  const trimRequests: TrimRequest[] = [];
  const deps: CutToolDeps = {
    updateProject: (_id, change, options) => {
      project = change(project);
      updates.push(options);
    },
    getProject: () => project,
    getChannel: () => channel,
    speech: () => speech,
    runJob: async (kind, label, _id, work) => {
      jobs.push(`${kind}: ${label}`);
      return work({});
    },
    trimStep: async (req) => {
      trimRequests.push(req);
      return {
        dropped: [{ phraseId: "v1#3", sceneId: "sc2", reason: "เล่าซ้ำ" }],
        reply: "ตัดให้แล้วครับ",
      };
    },
    smoothStep: async (req: SmoothRequest) => ({
      dropped: [
        {
          sourceId: "v1",
          firstWord: req.phrases[1]!.firstWord,
          lastWord: req.phrases[1]!.firstWord,
          reason: "คำติดปาก",
        },
      ],
      reply: "ตัดคำติดปากให้ครับ",
    }),
    now: () => 1000,
    ...over,
  };
  return {
    deps,
    project: () => project,
    clip: () => project.clips[0]!,
    updates,
    jobs,
    trimRequests,
  };
}

const plans = (clip: Clip): ScenePlan[] => clip.board!.plans as ScenePlan[];
const played = (clip: Clip): string =>
  plans(clip)
    .flatMap((p) => p.ranges.map((r) => r.quote))
    .join(" ");

describe("cut tools", () => {
  let h: Harness;
  beforeEach(() => {
    h = harness();
  });

  it("set stores the tightness and re-plans the clip in one labelled step", async () => {
    const tools = createCutTools(h.deps);
    await tools.set("p1", "c1", { level: 3 }, "ตัดใหม่แล้ว");
    const clip = h.clip();
    expect(clip.tightness).toEqual({ level: 3 });
    expect(clip.board!.cutKey).toBe(planKey(cutOptions({ tightness: { level: 3 }, channel })));
    expect(clip.board!.fadeMs).toBe(25);
    expect(plans(clip).map((p) => p.sceneId)).toEqual(["sc1", "sc2", "sc3", "sc4"]);
    expect(clip.scenes.map((s) => [s.id, s.kind, s.status])).toEqual([
      ["sc1", "HOOK", "review"],
      ["sc2", "POINT", "review"],
      ["sc3", "POINT", "review"],
      ["sc4", "CLOSER", "review"],
    ]);
    expect(clip.renders).toBeUndefined();
    expect(clip.postCaption?.stale).toBe(true);
    expect(h.updates).toEqual([{ history: true, label: "ตัดใหม่แล้ว", toast: true }]);
  });

  it("keeps what the creator set on a display scene when re-planning", async () => {
    const tools = createCutTools(h.deps);
    await tools.set("p1", "c1", { level: 2 });
    await tools.arrange("p1", "c1", (clip) => ({
      ...clip,
      scenes: clip.scenes.map((s) =>
        s.id === "sc2" ? { ...s, status: "approved", framing: "blur" } : s,
      ),
    }));
    await tools.set("p1", "c1", { level: 4 });
    expect(h.clip().scenes[1]).toMatchObject({ id: "sc2", status: "approved", framing: "blur" });
  });

  it("restores a filler cut through the keep list", async () => {
    const tools = createCutTools(h.deps);
    await tools.set("p1", "c1", { level: 2 });
    expect(played(h.clip())).not.toContain("เอ่อ");
    await tools.restoreCut("p1", "c1", { key: `v1:${filler}-${filler}`, kind: "filler" });
    expect(h.clip().tightness!.keep).toEqual([`v1:${filler}-${filler}`]);
    expect(played(h.clip())).toContain("เอ่อ");
  });

  it("trims to a length with AI at level 5 and puts a sentence back", async () => {
    const tools = createCutTools(h.deps);
    await tools.trim("p1", "c1", 12);
    expect(h.jobs).toEqual(["trim: AI ตัดให้สั้นลง · กาแฟ"]);
    expect(h.trimRequests[0]).toMatchObject({ targetSec: 12, projectId: "p1" });
    const t = h.clip().tightness!;
    expect(t.level).toBe(5);
    expect(t.trim).toMatchObject({ targetSec: 12, reply: "ตัดให้แล้วครับ", at: 1000 });
    expect(h.updates.at(-1)?.label).toBe("AI ตัดให้สั้นลงแล้ว");
    expect(played(h.clip())).not.toContain("เปิด");
    await tools.restore("p1", "c1", "v1#3");
    expect(h.clip().tightness!.trim!.dropped).toEqual([]);
    expect(played(h.clip())).toContain("เปิด");
  });

  it("refuses a trim target that is not a length", async () => {
    const tools = createCutTools(h.deps);
    await expect(tools.trim("p1", "c1", 0)).rejects.toMatchObject({ code: "invalid_request" });
    expect(h.jobs).toEqual([]);
  });

  it("stores smoothing drops and turns AI deletions into manual cuts", async () => {
    const tools = createCutTools(h.deps);
    await tools.set("p1", "c1", { level: 3 });
    await tools.smooth("p1", "c1");
    expect(h.clip().tightness!.smooth).toMatchObject({ reply: "ตัดคำติดปากให้ครับ", at: 1000 });
    expect(played(h.clip())).not.toContain("วันนี้");
    const first = phrases[1]!.firstWord;
    await tools.restoreCut("p1", "c1", { key: `v1:${first}-${first}`, kind: "smooth" });
    expect(h.clip().tightness!.smooth!.dropped).toEqual([]);

    const result = await tools.aiDelete("p1", "c1");
    expect(result).toEqual({ count: 1, label: "AI ลบ 1 จุดแล้ว" });
    expect(h.jobs.at(-1)).toBe("smooth: AI ดูคำอย่าง แบบ / คือ · กาแฟ");
    expect(h.clip().tightness!.manual).toEqual([
      {
        sourceId: "v1",
        firstWord: first,
        lastWord: first,
        text: "วันนี้",
        by: "ai",
        reason: "คำติดปาก",
      },
    ]);
  });

  it("changes nothing when the transcripts are not loaded", async () => {
    const empty = harness({ speech: () => ({ phrases: [], transcripts: {} }) });
    const before = empty.project();
    await expect(createCutTools(empty.deps).set("p1", "c1", { level: 4 })).rejects.toMatchObject({
      code: "not_ready",
    });
    expect(empty.project()).toBe(before);
  });
});

describe("cold open", () => {
  const options = cutOptions({ tightness: { level: 2 }, channel });

  it("scores questions, numbers and length up, greetings and calls to follow down", () => {
    expect(coldOpenScore("ทำไมกาแฟแก้วละ 100 บาทถึงขายดี", 3)).toBe(7);
    expect(coldOpenScore("สวัสดีครับทุกคน", 1)).toBe(-4);
    expect(coldOpenScore("ฝากกดติดตามด้วยนะครับ", 2.5)).toBe(-3);
    // Question words count as words, not as pieces of others.
    expect(coldOpenScore("ราคากี่บาท", 2)).toBe(5);
    expect(coldOpenScore("เรื่องนี้เกี่ยวกับกาแฟ", 2)).toBe(2);
    expect(coldOpenScore("บ้านไฟไหม้", 2)).toBe(2);
  });

  it("picks the strongest whole thought that plays late enough", () => {
    const line = pickColdOpen(scenes(), { ...speech, options });
    expect(line).toMatchObject({ phraseIds: ["v1#4", "v1#5"], sceneId: "sc3" });
    expect(line!.sec).toBeLessThanOrEqual(6);
    // Within the scene of the opening lines nothing qualifies: they play too soon.
    expect(pickColdOpen(scenes(), { ...speech, options }, { fromScene: "sc1" })).toBeNull();
    expect(
      pickColdOpen(scenes(), { ...speech, options }, { fromScene: "sc1", force: true }),
    ).not.toBeNull();
  });

  it("follows the AI's pick when it fits", () => {
    const line = pickColdOpen(scenes(), { ...speech, options }, { hints: ["v1#5"] });
    expect(line?.phraseIds).toEqual(["v1#5"]);
    // A hint that plays too soon after the start falls back to the automatic pick.
    const soon = pickColdOpen(scenes(), { ...speech, options }, { hints: ["v1#2"] });
    expect(soon?.phraseIds).toEqual(["v1#4", "v1#5"]);
  });

  it("inserts the cold open first, and the switch takes it out again", async () => {
    const h = harness();
    const tools = createCutTools(h.deps);
    expect(await tools.setColdOpen("p1", "c1", true)).toBe(true);
    const clip = h.clip();
    expect(clip.topUp).toEqual({ coldOpen: true });
    expect(clip.board!.scenes[0]).toEqual({
      id: "sc-cold",
      beat: "HOOK",
      kind: "hook",
      keepPhraseIds: ["v1#4", "v1#5"],
      captionHighlights: ["100"],
      note: "ยกประโยค Hook มาเปิดคลิป",
      coldOpenOf: "sc3",
      onScreenText: "กาแฟแก้วละร้อย",
    });
    expect(clip.scenes.map((s) => s.id)).toEqual(["sc-cold", "sc1", "sc2", "sc3", "sc4"]);
    const plan = planBoard(clip.board!.scenes, {
      ...speech,
      options: cutOptions({ tightness: clip.tightness ?? null, channel }),
    });
    const gap = coldOpenGap(clip.board!.scenes, plan)!;
    expect(gap.gapSec).toBeGreaterThanOrEqual(gap.minGapSec);

    // Turning it on again replaces the cold open rather than stacking a second one; a scene
    // without a fitting line leaves the current one in place.
    await tools.setColdOpen("p1", "c1", true);
    expect(
      h
        .clip()
        .board!.scenes.filter((s) => s.coldOpenOf)
        .map((s) => s.id),
    ).toEqual(["sc-cold"]);
    expect(await tools.setColdOpen("p1", "c1", true, "sc1")).toBe(false);
    expect(h.clip().board!.scenes[0]!.id).toBe("sc-cold");
    expect(h.updates.at(-1)?.toast).toBeUndefined();

    expect(await tools.setColdOpen("p1", "c1", false)).toBe(false);
    expect(h.clip().board!.scenes.map((s) => s.id)).toEqual(["sc1", "sc2", "sc3", "sc4"]);
    expect(h.clip().topUp).toEqual({ coldOpen: false });
  });

  it("makes the cold-open id unique among removed scenes too", () => {
    const clip = newClip();
    clip.board!.removed = [
      { scene: { id: "sc-cold", beat: "HOOK", keepPhraseIds: [] }, index: 0, at: 1 },
    ];
    const scene = coldOpenScene(clip, { phraseIds: ["v1#4"], sceneId: "sc3", text: "ทำไม" });
    expect(scene.id).toBe("sc-cold-1");
  });
});
