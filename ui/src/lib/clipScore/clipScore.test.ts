// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ModelAnswer, ModelRequest } from "../ai";
import { defaultChannel } from "../project/defaults";
import type { Clip } from "../project/types";
import type { ClipDigest } from "../revise";
import {
  appLimits,
  clipChecks,
  combineScore,
  postReviewTask,
  reviewBasis,
  reviewIsStale,
  scoreClip,
  scoreText,
  type ClipFacts,
  type ReviewReply,
} from ".";

function facts(change: Partial<ClipFacts> = {}): ClipFacts {
  return {
    kind: "footage",
    ratio: "9:16",
    contentSec: 40,
    totalSec: 40,
    rendered: true,
    introSec: 0,
    hookSec: 3,
    coverTemplate: false,
    hookText: "กาแฟ 30 บาท",
    first3s: "กาแฟแก้วนี้ราคาแค่สามสิบบาท",
    firstWordSec: 0.2,
    scenes: 3,
    cuts: 12,
    cutsPerMin: 18,
    words: 120,
    wordsPerSec: 3,
    longestStill: { from: 10, to: 13.5, sec: 3.5 },
    brollPct: 30,
    brollSlots: 2,
    zoomScenes: 2,
    cards: 0,
    transitions: 2,
    coldOpen: false,
    coldOpenGapSec: null,
    coldOpenMinGapSec: null,
    sfxDensity: "normal",
    sfx: [],
    subtitles: { on: true, position: "bottom", emphasis: "color", lineBreak: "phrase", size: 60 },
    logoCorner: "tr",
    captionsUnderUi: false,
    size: { width: 1080, height: 1920 },
    music: { song: null, cc: false, creditInRender: false },
    endsMidSentence: false,
    ...change,
  };
}

const digest: ClipDigest = {
  kind: "footage",
  title: "กาแฟดริป",
  totalSec: 40,
  scenes: [{ id: "sc1", n: 1, beat: "HOOK", text: "กาแฟแก้วนี้ราคาแค่สามสิบบาท", start: 0, end: 3 }],
  cues: [],
  sfxOff: false,
  sfxDensity: "normal",
  sfxVolume: 60,
  music: { mode: "none", song: null },
  coverTemplate: false,
  hookText: "กาแฟ 30 บาท",
  intro: false,
  outro: false,
  logo: true,
  channelHas: { logo: true, intro: false, outro: false },
  subtitles: true,
  zoomScenes: 2,
  transitionStyle: "subtle",
  transitions: [],
};

function reply(change: Partial<ReviewReply> = {}): ReviewReply {
  const dim = (score: number, evidence: string[] = ["“กาแฟแก้วนี้ราคาแค่”"]) => ({
    score,
    evidence,
    reason: "ดี",
  });
  return {
    problems: [],
    stop: dim(8),
    content: dim(8),
    engage: dim(7),
    production: dim(9),
    risks: [],
    summary: "คลิปกระชับ",
    ...change,
  };
}

describe("checks", () => {
  it("passes a 40 s clip with hook text and a 3 s opening", () => {
    const checks = clipChecks(facts());
    const byId = Object.fromEntries(checks.map((c) => [c.id, c]));
    expect(byId.length).toMatchObject({ status: "ok", title: "ความยาว 40 วิ กำลังดี" });
    expect(byId.hook).toMatchObject({ status: "ok", title: "Hook เข้าทันที (ฉากเปิด 3 วิ)" });
    expect(byId.hook!.detail).toBe("3 วิแรกได้ยิน: “กาแฟแก้วนี้ราคาแค่สามสิบบาท”");
    expect(byId.loudness!.status).toBe("ok");
  });

  it.each([
    [{ totalSec: 200 }, "bad", "ยาว 3:20 นาที — เกินที่ Reels รับ"],
    [{ totalSec: 12 }, "warn", "สั้นมาก (12 วิ)"],
    [{ totalSec: 25 }, "ok", "ความยาว 25 วิ (สั้น กระชับ)"],
    [{ totalSec: 55 }, "info", "ยาว55 วิ"],
    [{ totalSec: 75 }, "warn", "ยาว75 วิ"],
  ] as const)("length %j", (change, status, title) => {
    const check = clipChecks(facts(change)).find((c) => c.id === "length")!;
    expect(check).toMatchObject({ status, title });
  });

  it("warns about an intro with the fix to take it out, and about a wide frame", () => {
    const checks = clipChecks(facts({ introSec: null, ratio: "16:9", hookText: "" }));
    const hook = checks.find((c) => c.id === "hook")!;
    expect(hook.status).toBe("warn");
    expect(hook.fix).toEqual({ op: "setIntro", request: "เอาอินโทรออก ให้เข้าเรื่องทันที" });
    expect(checks.find((c) => c.id === "safe")).toMatchObject({
      status: "warn",
      detail: "ขนาด 16:9 — TikTok / Reels เต็มจอเมื่อเป็นแนวตั้ง 9:16",
    });
  });
});

describe("limits and the score", () => {
  it("caps production at 6 for a 16:9 render", () => {
    const limits = appLimits(facts({ ratio: "16:9" }), { lufs: -14 });
    expect(limits.production.score).toBeLessThanOrEqual(6);
    expect(limits.production.cap?.max).toBe(6);
  });

  it("caps stop for a late first word and an opening that refers back", () => {
    const limits = appLimits(facts({ firstWordSec: 2.6, first3s: "อย่างที่บอก ร้านนี้" }));
    expect(limits.caps.stop.map((c) => c.max)).toEqual([6, 5]);
  });

  it("holds a mark without evidence from the clip at 6", () => {
    const score = combineScore({
      reply: reply({ stop: { score: 9, evidence: ["ประโยคที่ไม่มีในคลิปเลย"], reason: "ดี" } }),
      digest,
      facts: facts(),
      limits: appLimits(facts()),
      framesSeen: 0,
    });
    expect(score.dims.stop).toMatchObject({ score: 6, cap: { max: 6 } });
    const timed = combineScore({
      reply: reply({ stop: { score: 9, evidence: ["วินาที 2"], reason: "ดี" } }),
      digest,
      facts: facts(),
      limits: appLimits(facts()),
      framesSeen: 0,
    });
    expect(timed.dims.stop.score).toBe(9);
  });

  it("keeps the overall within 2 of the weaker of stop and content", () => {
    const score = combineScore({
      reply: reply({
        stop: { score: 3, evidence: ["0:02"], reason: "ช้า" },
        content: { score: 9, evidence: ["0:10"], reason: "ดี" },
        engage: { score: 9, evidence: ["0:30"], reason: "ดี" },
        production: { score: 9, evidence: [], reason: "คม" },
      }),
      digest,
      facts: facts(),
      limits: appLimits(facts(), { lufs: -14 }),
      framesSeen: 2,
    });
    expect(score.overall).toBeLessThanOrEqual(5);
    expect(score.band).toBe("fix");
    expect(score.weights).toEqual({ stop: 30, content: 30, engage: 20, production: 20 });
    expect(scoreText("กาแฟดริป", score, clipChecks(facts()))).toContain("ผล: ควรแก้ · 5/10");
  });

  it("scores nothing when the clip has no words, no hook text and no pictures were seen", () => {
    const f = facts({ words: 0, hookText: "" });
    const score = combineScore({
      reply: reply(),
      digest,
      facts: f,
      limits: appLimits(f),
      framesSeen: 0,
    });
    expect(score.overall).toBeNull();
    expect(score.band).toBe("not-ready");
    expect(score.dims.stop.reason).toBe("คลิปไม่มีเสียงพูดหรือข้อความ และ AI ไม่ได้ดูภาพ");
  });

  it("refuses a backwards risk, an op the clip cannot use and an op without a request", () => {
    const task = postReviewTask({
      digest,
      facts: facts(),
      checks: [],
      limits: appLimits(facts()),
      frames: [],
    });
    const result = task.schema.parse({
      ...reply(),
      engage: {
        score: 7,
        evidence: [],
        reason: "x",
        fix: { text: "แก้", op: "editVoLine", request: "x" },
      },
      content: { score: 7, evidence: [], reason: "x", fix: { text: "แก้", op: "setSubtitles" } },
      risks: [{ from: 10, to: 5, issue: "ช้า" }],
    });
    expect(result.ok).toBe(false);
    if (result.ok) return;
    expect(result.errors).toEqual([
      "$.content.fix.request: missing (needed with op)",
      "$.engage.fix.op: editVoLine cannot be used on this clip",
      "$.risks[0].to: must not be before from",
    ]);
  });
});

describe("running the review", () => {
  const clip = {
    id: "c1",
    title: "กาแฟดริป",
    renders: { "9:16": { renderedAt: 50 } },
  } as unknown as Clip;

  it("asks again without the pictures when the source cannot see them", async () => {
    const requests: ModelRequest[] = [];
    const llm = async (request: ModelRequest): Promise<ModelAnswer> => {
      requests.push(request);
      if (request.images?.length) throw { code: "no_vision", message: "ดูภาพไม่ได้" };
      return {
        text: JSON.stringify(reply()),
        inputTokens: 1,
        outputTokens: 1,
        model: "fake",
        provider: "fake",
        stopReason: "end_turn",
        truncated: false,
      };
    };
    const result = await scoreClip(
      {
        channel: defaultChannel("ch", "ช่อง", "ช", ["#000000", "#111111"]),
        project: null,
        clip,
        digest,
        facts: facts(),
        checks: clipChecks(facts()),
        frames: [{ label: "เปิดคลิป", t: 0.5, image: "data:image/jpeg;base64,AA==" }],
      },
      { llm },
    );
    expect(requests).toHaveLength(2);
    expect(requests[0]!.role).toBe("main");
    expect(requests[0]!.maxTokens).toBe(2400);
    expect(requests[0]!.messages[0]!.content).toContain("Pictures attached:\n1. เปิดคลิป · 0.5 s");
    expect(requests[1]!.images).toBeUndefined();
    expect(result.framesSeen).toBe(0);
    expect(result.score.dims.production.reason).toContain("ไม่ได้ดูภาพ");
  });

  it("marks a review made before a new render as stale", () => {
    const basis = reviewBasis(digest, facts());
    const score = combineScore({
      reply: reply(),
      digest,
      facts: facts(),
      limits: appLimits(facts()),
      framesSeen: 0,
    });
    const review = { score, basis, renderedAt: 50 };
    expect(reviewIsStale(review, basis, clip)).toBe(false);
    expect(reviewIsStale(review, basis, { renders: { "9:16": { renderedAt: 60 } } } as never)).toBe(
      true,
    );
    expect(reviewIsStale(review, reviewBasis(digest, facts({ cuts: 13 })), clip)).toBe(true);
    expect(reviewBasis(digest, facts({ totalSec: 41, rendered: false }))).toBe(basis);
  });
});
