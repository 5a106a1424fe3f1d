// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import type { ModelAnswer, ModelRequest } from "../../bridge/llm";
import { pageError } from "../../bridge/errors";
import { defaultChannel } from "../project/defaults";
import {
  type AnimationRequest,
  draftSource,
  generateAnimation,
  makeAnimation,
  parseReview,
  RUNTIME_ERROR,
  TRUNCATED_REPLY,
} from "./generate";
import type { AnimationVideo } from "../../bridge/animation";

const GOOD =
  '<script type="application/json" data-zv-concept>{"concepts":[{"title":"ตัวเลขวิ่ง","metaphor":"นาฬิกา","layout":"กลาง","motion":"นับ"}],"pick":1}</script>\n<div class="zv-safe"><h1>73%</h1></div><script>ZV.timeline(function(t){})</script>';
const BAD = "<div>x</div><script>fetch('http://x.test');ZV.timeline(function(){})</script>";

const answer = (text: string, extra: Partial<ModelAnswer> = {}): ModelAnswer => ({
  text: "```html\n" + text + "\n```",
  inputTokens: 100,
  outputTokens: 50,
  model: "m-1",
  provider: "openai",
  stopReason: "end",
  truncated: false,
  ...extra,
});

function request(over: Partial<AnimationRequest> = {}): AnimationRequest {
  return {
    context: { channel: defaultChannel("c1", "ช่อง", "ช", ["#111111", "#222222"]), project: null },
    line: "คนไทย 73% ดูคลิปสั้นทุกวัน",
    durationSec: 4,
    ratio: "9:16",
    projectDir: "/p",
    ...over,
  };
}

/** A model that answers each call from the list, and the requests it was given. */
function scripted(...replies: (ModelAnswer | Error | object)[]) {
  const calls: ModelRequest[] = [];
  const llm = vi.fn(async (req: ModelRequest) => {
    calls.push(structuredClone(req));
    const next = replies.shift();
    if (!next) throw new Error("no more replies");
    if ("text" in next) return next as ModelAnswer;
    throw next;
  });
  return { llm, calls };
}

describe("generating a scene page", () => {
  it("feeds the check's problems back and accepts the next reply", async () => {
    const { llm, calls } = scripted(answer(BAD), answer(GOOD, { truncated: false }));
    const { draft } = await generateAnimation(request(), { llm });
    expect(draft.fallback).toBe(false);
    expect(draft.meta).toMatchObject({
      attempts: 2,
      model: "m-1",
      inputTokens: 200,
      outputTokens: 100,
    });
    expect(draft.concept?.concepts[0]?.title).toBe("ตัวเลขวิ่ง");
    expect(draft.source).not.toContain("data-zv-concept");
    expect(calls[0]).toMatchObject({ role: "animation", maxTokens: 20000, effort: "medium" });
    expect(calls[1]!.messages.at(-1)!.content).toBe(
      [
        "Your animation could not be used. Problems:",
        "- external URLs are not allowed (no http/https/ws/file links) — draw everything with HTML/CSS/SVG, use emoji or inline SVG for icons",
        "- fetch() is not allowed (no network)",
        "Fix them and return the whole corrected fragment as one html block.",
      ].join("\n"),
    );
  });

  it("drops the pictures once for a model that cannot see them, without counting an attempt", async () => {
    const { llm, calls } = scripted(pageError("no_vision", "x"), answer(GOOD));
    const { draft } = await generateAnimation(request({ images: ["/a.jpg", "/b.jpg"] }), { llm });
    expect(draft.meta.attempts).toBe(1);
    expect(calls.map((c) => c.images)).toEqual([["/a.jpg", "/b.jpg"], undefined]);
    expect(draft.notes).toEqual(["AI ที่ใช้อยู่ดูรูปไม่ได้ ใช้เฉพาะข้อความที่พิมพ์"]);
  });

  it("falls back to the line in moving words after the last attempt, '…' for an empty line", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { llm } = scripted(
      answer(BAD),
      answer(GOOD, { truncated: true }),
      answer("no html here"),
    );
    const { draft } = await generateAnimation(request({ line: "" }), { llm });
    expect(draft.fallback).toBe(true);
    expect(draft.meta.attempts).toBe(3);
    expect(draft.reason).toBe("the reply has no HTML");
    expect(draft.source).toContain("…");
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();

    const truncated = scripted(answer(GOOD, { truncated: true }));
    const once = await generateAnimation(request(), { llm: truncated.llm, retries: 0 });
    expect(once.draft.reason).toBe(TRUNCATED_REPLY);
  });

  it("keeps the page being revised, unmarked, when no revision is usable", async () => {
    const { llm, calls } = scripted(answer(BAD));
    const { draft } = await generateAnimation(
      request(),
      { llm, retries: 0 },
      {
        source: GOOD,
        instruction: "ให้ใหญ่ขึ้น",
      },
    );
    expect(draft.fallback).toBe(false);
    expect(draftSource(draft)).toContain("<h1>73%</h1>");
    expect(draft.reason).toContain("fetch() is not allowed");
    expect(calls[0]!.messages.map((m) => m.role)).toEqual(["user", "assistant", "user"]);
    expect(calls[0]!.messages[2]!.content).toMatch(
      /^Revise the animation\. The creator asks \(in Thai\): "ให้ใหญ่ขึ้น"/,
    );
  });

  it("passes cancellation on, falls back on other failures only when asked", async () => {
    await expect(
      generateAnimation(request(), { llm: scripted(pageError("cancelled", "ยกเลิก")).llm }),
    ).rejects.toMatchObject({ code: "cancelled" });
    await expect(
      generateAnimation(request(), { llm: scripted(pageError("rate_limited", "ช้าลงหน่อย")).llm }),
    ).rejects.toMatchObject({ code: "rate_limited" });
    await expect(
      generateAnimation(request(), { llm: scripted(new Error("boom")).llm }),
    ).rejects.toMatchObject({
      code: "internal",
      message: "เรียก AI ไม่สำเร็จ ลองอีกครั้ง",
    });
    const soft = await generateAnimation(request(), {
      llm: scripted(pageError("rate_limited", "ช้าลงหน่อย")).llm,
      fallbackOnError: true,
    });
    expect(soft.draft).toMatchObject({ fallback: true, reason: "ช้าลงหน่อย" });
    const stub = await generateAnimation(request(), {
      llm: scripted(answer(GOOD, { provider: "dev-stub" })).llm,
    });
    expect(stub.draft).toMatchObject({ fallback: true, reason: "AI จำลอง (dev)" });
  });

  it("turns the page's own errors into feedback", async () => {
    const { llm, calls } = scripted(answer(GOOD), answer(GOOD));
    const runtimeCheck = vi
      .fn()
      .mockResolvedValueOnce({ errors: ["x is not defined"] })
      .mockResolvedValueOnce({ errors: [], video: { key: "k" } });
    const result = await generateAnimation(request(), { llm, runtimeCheck });
    expect(result.video).toEqual({ key: "k" });
    expect(calls[1]!.messages.at(-1)!.content).toContain(`- ${RUNTIME_ERROR}x is not defined`);
  });
});

describe("making and reviewing", () => {
  const video = (key: string): AnimationVideo => ({
    key,
    path: `/p/animations/${key}.mp4`,
    relPath: `animations/${key}.mp4`,
    htmlRelPath: `animations/${key}.html`,
    cached: false,
    frames: 120,
    durationSec: 4,
    width: 1080,
    height: 1920,
    fps: 30,
    blocked: 0,
    size: 1,
    elapsedMs: 1,
  });
  const loaders = {
    loadFaces: async () => [],
    loadAssets: async () => ({ map: {}, mascots: [], creatorCutout: false }),
  };

  it("reads a review: OK, a fix, or an unusable reply", () => {
    expect(parseReview("**OK** everything reads well")).toEqual({ kind: "ok" });
    expect(parseReview("Looks fine to me.")).toEqual({ kind: "ok" });
    expect(parseReview("```html\n" + GOOD + "\n```")).toMatchObject({ kind: "fix" });
    expect(parseReview("```html\n" + BAD + "\n```")).toMatchObject({ kind: "unusable" });
  });

  it("renders the accepted page once, then takes the review's fix when it renders", async () => {
    const fixed = GOOD.replace("73%", "74%");
    const { llm, calls } = scripted(answer(GOOD), answer(fixed));
    const render = vi.fn(async (_dir: string, req: { key: string; source: string }) =>
      video(req.key),
    );
    const snapshots = vi.fn(async () => ["/s1.jpg", "/s2.jpg", "/s3.jpg"]);
    const stages: string[] = [];
    const made = await makeAnimation(request({ durationSec: 10 }), {
      llm,
      render: render as never,
      snapshots,
      review: true,
      onStage: (stage) => stages.push(stage),
      ...loaders,
    });
    expect(made.reviewed).toBe("fixed");
    expect(made.draft.source).toContain("74%");
    expect(render).toHaveBeenCalledTimes(2);
    expect(snapshots).toHaveBeenCalledWith(
      "/p",
      expect.stringMatching(/^animations\//),
      [3.5, 7, 9.7],
    );
    expect(calls[1]!.images).toEqual(["/s1.jpg", "/s2.jpg", "/s3.jpg"]);
    expect(stages).toEqual(expect.arrayContaining(["ai", "render", "review"]));
  });

  it("keeps the first render when the fix fails on the page", async () => {
    const { llm } = scripted(answer(GOOD), answer(GOOD.replace("73%", "75%")));
    let n = 0;
    const render = vi.fn(async (_dir: string, req: { key: string }) => {
      n += 1;
      if (n === 2) throw pageError("page_error", "x", { detail: "boom" });
      return video(req.key);
    });
    const made = await makeAnimation(request(), {
      llm,
      render: render as never,
      snapshots: async () => [],
      review: true,
      ...loaders,
    });
    expect(made.reviewed).toBe("kept");
    expect(made.draft.source).toContain("73%");
  });
});
