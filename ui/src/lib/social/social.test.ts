// @vitest-environment node
import { describe, expect, it } from "vitest";
import { socialError } from "../../bridge/social";
import { postAfterStatus, RESTARTED_MESSAGE, uploadPercent, type PostRecord } from "./posts";
import {
  blockingReason,
  brandedContentRules,
  postTitle,
  tiktokCaption,
  youtubeDescription,
  youtubeTags,
  youtubeTitle,
  type BlockInput,
} from "./publish";

const post: PostRecord = {
  id: "post-1",
  platform: "tiktok",
  connectionId: "tt-1",
  accountName: "a",
  ratio: "9:16",
  title: "t",
  privacy: "PUBLIC_TO_EVERYONE",
  postedAt: 1,
  status: "uploading",
  jobId: "job-1",
};

describe("social errors", () => {
  it.each([
    [
      { code: "social_cancelled", message: "ยกเลิก", retry: true },
      "social_cancelled",
      "ยกเลิก",
      true,
    ],
    [{ code: "x", message: "m" }, "x", "m", false],
    [new Error("พัง"), "social_internal", "พัง", false],
  ])("%j", (thrown, code, message, retry) => {
    expect(socialError(thrown)).toEqual({ code, message, retry });
  });
});

describe("a post as its job reports", () => {
  const status = (state: string, extra: object = {}) => ({
    id: "job-1",
    state,
    sent: 4,
    total: 4,
    result: null,
    error: null,
    ...extra,
  });
  const result = {
    remoteId: "r1",
    postId: "p1",
    url: "https://x",
    state: "published",
    privacy: null,
  };

  it("a job the back end no longer knows fails the post and drops the job", () => {
    const { post: next } = postAfterStatus(post, null);
    expect(next).toMatchObject({ status: "failed", error: RESTARTED_MESSAGE });
    expect(next).not.toHaveProperty("jobId");
  });

  it.each([
    [status("uploading"), null, false],
    [
      status("done", { result }),
      { status: "published", remoteId: "r1", postId: "p1", url: "https://x" },
      true,
    ],
    [
      status("processing", { result: { ...result, state: "processing" } }),
      { status: "processing" },
      true,
    ],
    [status("done"), { status: "failed", error: "ไม่ได้รับผลการโพสต์" }, false],
    [
      status("cancelled", {
        error: { code: "social_cancelled", message: "ยกเลิกการโพสต์แล้ว", retry: false },
      }),
      { status: "cancelled", error: "ยกเลิกการโพสต์แล้ว" },
      false,
    ],
  ])("%j", (reported, expected, statsLater) => {
    const out = postAfterStatus(post, reported);
    if (expected === null) expect(out.post).toBeNull();
    else expect(out.post).toMatchObject(expected);
    expect(out.statsLater).toBe(statsLater);
  });

  it("percentages cap at 100 and wait for a total", () => {
    expect(uploadPercent(5, 4)).toBe(100);
    expect(uploadPercent(1, 3)).toBe(33);
    expect(uploadPercent(1, 0)).toBeUndefined();
  });
});

describe("prefilled texts", () => {
  it("the YouTube title never carries angle brackets and tags Shorts when it fits", () => {
    expect(youtubeTitle({ title: "a <b>  c" })).toBe("a ‹b› c #Shorts");
    const long = "ก".repeat(98);
    expect(youtubeTitle({ title: long })).toBe(long);
  });

  it("the description gets one Shorts tag", () => {
    expect(youtubeDescription("ดู #shorts นะ")).toBe("ดู #shorts นะ");
    expect(youtubeDescription("สวัสดี")).toBe("สวัสดี\n\n#Shorts");
    expect(youtubeDescription("  ")).toBe("#Shorts");
    expect(
      new TextEncoder().encode(youtubeDescription("ก".repeat(3000))).length,
    ).toBeLessThanOrEqual(5000);
  });

  it("tags lose their marks and repeats", () => {
    expect(youtubeTags(["#กาแฟ", "กาแฟ", "#a,b", "#<x>"])).toEqual(["กาแฟ", "ab", "x"]);
  });

  it("captions and titles are cut between characters", () => {
    expect(tiktokCaption(`${"a".repeat(2199)}😀`)).toHaveLength(2199);
    expect(postTitle("\n  บรรทัดแรก\nสอง", "x")).toBe("บรรทัดแรก");
    expect(postTitle("", "ก".repeat(61))).toBe(`${"ก".repeat(59)}…`);
  });
});

describe("what keeps a post from starting", () => {
  const tiktok = (patch: Partial<NonNullable<BlockInput["tiktok"]>["form"]> = {}, max = 60) =>
    blockingReason({
      ratio: "9:16",
      hasRender: true,
      hasAccount: true,
      durationSec: 72.4,
      tiktok: {
        form: {
          caption: "x",
          privacy: "PUBLIC_TO_EVERYONE",
          disclose: false,
          yourBrand: false,
          brandedContent: false,
          ...patch,
        },
        creator: { privacyOptions: [], maxDurationSec: max },
        creatorError: null,
        reading: false,
      },
    });

  it("a clip longer than the account may post", () => {
    expect(tiktok()).toBe("คลิปยาว 72 วิ เกินที่บัญชีนี้โพสต์ได้ (60 วิ)");
    expect(tiktok({}, 600)).toBeNull();
  });

  it.each([
    [{ privacy: "" }, "เลือกว่าใครดูได้"],
    [{ disclose: true }, /^เลือกว่าโปรโมตตัวเอง/],
    [{ caption: "a".repeat(2201) }, "แคปชันยาวเกิน 2,200 ตัว"],
  ])("%j", (patch, reason) => {
    expect(tiktok(patch, 600)).toMatch(reason);
  });

  it.each([
    [{ title: "" }, "ใส่ชื่อคลิป"],
    [{ title: "a>b" }, "ชื่อคลิปมี < หรือ > ไม่ได้"],
    [{ title: "ก".repeat(101) }, "ชื่อคลิปยาวเกิน 100 ตัว"],
    [{ description: "ก".repeat(1700) }, "คำอธิบายยาวเกิน 5,000 ไบต์"],
    [{ madeForKids: null }, "ตอบว่าคลิปนี้สร้างมาเพื่อเด็กหรือไม่"],
  ])("YouTube %j", (patch, reason) => {
    expect(
      blockingReason({
        ratio: "9:16",
        hasRender: true,
        hasAccount: true,
        durationSec: 10,
        youtube: { title: "t", description: "", madeForKids: false, ...patch },
      }),
    ).toBe(reason);
  });

  it("branded content and private posts exclude each other", () => {
    expect(brandedContentRules({ privacy: "SELF_ONLY", brandedContent: false })).toEqual({
      selfOnlyDisabled: false,
      brandedDisabled: true,
    });
    expect(brandedContentRules({ privacy: "", brandedContent: true })).toEqual({
      selfOnlyDisabled: true,
      brandedDisabled: false,
    });
  });
});
