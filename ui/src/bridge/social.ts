// Direct posting to TikTok and YouTube: connecting accounts (the browser sign-in runs in the back
// end), the upload jobs, status checks and statistics. Every failure reaches the page as a
// social error (`code`, `message`, `retry`).
import type {
  CreatorInfo,
  PostRequest,
  PostResult,
  PostStats,
  PostStatus,
  SocialAccount,
  SocialError,
} from "./commands.gen";
import { errorText } from "./errors";
import { invoke } from "./invoke";
import { checked, z } from "./reply";

export type {
  CreatorInfo,
  PostRequest,
  PostResult,
  PostStats,
  PostStatus,
  SocialAccount,
  SocialError,
} from "./commands.gen";

export type SocialPlatform = "tiktok" | "youtube";

/** Anything thrown as a social error: a record keeps its code and message, the rest is internal. */
export function socialError(value: unknown): SocialError {
  if (typeof value === "object" && value !== null) {
    const record = value as Record<string, unknown>;
    if (typeof record.code === "string" && typeof record.message === "string") {
      return { code: record.code, message: record.message, retry: record.retry === true };
    }
  }
  return { code: "social_internal", message: errorText(value), retry: false };
}

const rethrow = (error: unknown): never => {
  throw socialError(error);
};

const platform = z.enum(["tiktok", "youtube"]);
const accountSchema = z.object({
  id: z.string(),
  platform,
  accountId: z.string(),
  name: z.string(),
  handle: z.nullable(z.string()),
  analytics: z.boolean(),
  connectedAt: z.number(),
}) satisfies z.ZodMiniType<SocialAccount>;

const resultSchema = z.object({
  remoteId: z.string(),
  postId: z.nullable(z.string()),
  url: z.nullable(z.string()),
  state: z.string(),
  privacy: z.nullable(z.string()),
}) satisfies z.ZodMiniType<PostResult>;

const errorSchema = z.object({ code: z.string(), message: z.string(), retry: z.boolean() });

const statusSchema = z.nullable(
  z.object({
    id: z.string(),
    state: z.string(),
    sent: z.number(),
    total: z.number(),
    result: z.nullable(resultSchema),
    error: z.nullable(errorSchema),
  }),
) satisfies z.ZodMiniType<PostStatus | null>;

const creatorSchema = z.object({
  nickname: z.string(),
  username: z.string(),
  privacyOptions: z.array(z.string()),
  commentDisabled: z.boolean(),
  duetDisabled: z.boolean(),
  stitchDisabled: z.boolean(),
  maxDurationSec: z.nullable(z.number()),
}) satisfies z.ZodMiniType<CreatorInfo>;

const num = z.nullable(z.number());
const statsSchema = z.array(
  z.object({
    id: z.string(),
    views: num,
    likes: num,
    comments: num,
    shares: num,
    avgViewSec: num,
    avgViewPct: num,
    durationSec: num,
    at: z.number(),
    missing: z.boolean(),
  }),
) satisfies z.ZodMiniType<PostStats[]>;

/** Opens the browser sign-in; the new account, or `social_cancelled` when the user cancelled. */
export function socialConnect(to: SocialPlatform): Promise<SocialAccount> {
  return invoke("social_connect", { platform: to })
    .then(checked("social_connect", accountSchema))
    .catch(rethrow);
}

export function socialConnectCancel(): Promise<void> {
  return invoke("social_connect_cancel").then(() => undefined, rethrow);
}

export function socialDisconnect(connectionId: string): Promise<void> {
  return invoke("social_disconnect", { connectionId }).then(() => undefined, rethrow);
}

export function socialTiktokCreator(connectionId: string): Promise<CreatorInfo> {
  return invoke("social_tiktok_creator", { connectionId })
    .then(checked("social_tiktok_creator", creatorSchema))
    .catch(rethrow);
}

/** Starts an upload job; answers its id. */
export function socialPostStart(req: PostRequest): Promise<string> {
  return invoke("social_post_start", { req })
    .then(checked("social_post_start", z.string()))
    .catch(rethrow);
}

/** The job's state; null when the back end does not know the job (it was restarted). */
export function socialPostStatus(jobId: string): Promise<PostStatus | null> {
  return invoke("social_post_status", { jobId })
    .then(checked("social_post_status", statusSchema))
    .catch(rethrow);
}

export function socialPostCancel(jobId: string): Promise<void> {
  return invoke("social_post_cancel", { jobId }).then(() => undefined, rethrow);
}

export function socialPostCheck(
  connectionId: string,
  on: SocialPlatform,
  remoteId: string,
  handle: string | null,
): Promise<PostResult> {
  return invoke("social_post_check", { connectionId, platform: on, remoteId, handle })
    .then(checked("social_post_check", resultSchema))
    .catch(rethrow);
}

/** Statistics of the given posts; `since` is a UTC date (YYYY-MM-DD) or null. */
export function socialStats(
  connectionId: string,
  on: SocialPlatform,
  ids: readonly string[],
  since: string | null,
): Promise<PostStats[]> {
  return invoke("social_stats", { connectionId, platform: on, ids, since })
    .then(checked("social_stats", statsSchema))
    .catch(rethrow);
}
