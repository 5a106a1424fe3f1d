// Direct posting outside the shell: test accounts, an upload that moves 1,000,000 of 4,000,000
// bytes per status call and then publishes, checks that find the post published and statistics
// that grow with every call. Hooks let a test make the next connect or post fail.
import type { PostStatus, SocialAccount, SocialError } from "../commands.gen";
import type { FakeAnswers } from "./table";

const CHUNK = 1_000_000;
const TOTAL = 4_000_000;

let counter = 0;
let statsCalls = 0;
const jobs = new Map<string, PostStatus & { platform: string }>();
const failNext: { connect?: SocialError; post?: SocialError } = {};

/** Makes the next connect or post start fail with the given error. */
export const socialFakeHooks = {
  failConnect(error: SocialError): void {
    failNext.connect = error;
  },
  failPost(error: SocialError): void {
    failNext.post = error;
  },
};

const hex16 = (n: number) => n.toString(16).padStart(16, "0");

export const socialAnswers: FakeAnswers = {
  social_connect: ({ platform }) => {
    if (failNext.connect) {
      const error = failNext.connect;
      delete failNext.connect;
      throw error;
    }
    counter += 1;
    const tiktok = platform === "tiktok";
    const account: SocialAccount = {
      id: `${tiktok ? "tt" : "yt"}-${hex16(counter)}`,
      platform: tiktok ? "tiktok" : "youtube",
      accountId: `acct-${counter}`,
      name: tiktok ? "บัญชีทดสอบ TikTok" : "ช่องทดสอบ YouTube",
      handle: tiktok ? "zorvik_test" : null,
      analytics: !tiktok,
      connectedAt: Date.now(),
    };
    return account;
  },
  social_connect_cancel: () => null,
  social_disconnect: () => null,
  social_tiktok_creator: () => ({
    nickname: "บัญชีทดสอบ TikTok",
    username: "zorvik_test",
    privacyOptions: ["PUBLIC_TO_EVERYONE", "MUTUAL_FOLLOW_FRIENDS", "SELF_ONLY"],
    commentDisabled: false,
    duetDisabled: false,
    stitchDisabled: false,
    maxDurationSec: 600,
  }),
  social_post_start: ({ req }) => {
    if (failNext.post) {
      const error = failNext.post;
      delete failNext.post;
      throw error;
    }
    counter += 1;
    const id = `post-job-${counter}`;
    jobs.set(id, {
      id,
      state: "uploading",
      sent: 0,
      total: TOTAL,
      result: null,
      error: null,
      platform: req.platform,
    });
    return id;
  },
  social_post_status: ({ jobId }) => {
    const job = jobs.get(jobId);
    if (!job) return null;
    if (job.state === "uploading") {
      job.sent = Math.min(TOTAL, job.sent + CHUNK);
      if (job.sent >= TOTAL) {
        job.state = "done";
        const remoteId = `remote-${jobId}`;
        job.result = {
          remoteId,
          postId: `p-${jobId}`,
          url: job.platform === "youtube" ? `https://youtu.be/${remoteId}` : null,
          state: "published",
          privacy: null,
        };
      }
    }
    const { platform: _platform, ...status } = job;
    return { ...status };
  },
  social_post_cancel: ({ jobId }) => {
    const job = jobs.get(jobId);
    if (job?.state === "uploading") {
      job.state = "cancelled";
      job.error = { code: "social_cancelled", message: "ยกเลิกการโพสต์แล้ว", retry: false };
    }
    return null;
  },
  social_post_check: ({ remoteId }) => ({
    remoteId,
    postId: `p-${remoteId}`,
    url: null,
    state: "published",
    privacy: null,
  }),
  social_stats: ({ platform, ids }) => {
    statsCalls += 1;
    const youtube = platform === "youtube";
    return ids.map((id, i) => ({
      id,
      views: 1000 * statsCalls + 100 * i,
      likes: 50 * statsCalls,
      comments: 5 * statsCalls,
      shares: youtube ? null : 3 * statsCalls,
      avgViewSec: youtube ? 12 + statsCalls : null,
      avgViewPct: youtube ? 40 + statsCalls : null,
      durationSec: null,
      at: Date.now(),
      missing: false,
    }));
  },
};
