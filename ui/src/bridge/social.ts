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

/** Opens the browser sign-in; the new account, or `social_cancelled` when the user cancelled. */
export function socialConnect(to: SocialPlatform): Promise<SocialAccount> {
  return invoke("social_connect", { platform: to }).catch(rethrow);
}

export function socialConnectCancel(): Promise<void> {
  return invoke("social_connect_cancel").then(() => undefined, rethrow);
}

export function socialDisconnect(connectionId: string): Promise<void> {
  return invoke("social_disconnect", { connectionId }).then(() => undefined, rethrow);
}

export function socialTiktokCreator(connectionId: string): Promise<CreatorInfo> {
  return invoke("social_tiktok_creator", { connectionId }).catch(rethrow);
}

/** Starts an upload job; answers its id. */
export function socialPostStart(req: PostRequest): Promise<string> {
  return invoke("social_post_start", { req }).catch(rethrow);
}

/** The job's state; null when the back end does not know the job (it was restarted). */
export function socialPostStatus(jobId: string): Promise<PostStatus | null> {
  return invoke("social_post_status", { jobId }).catch(rethrow);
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
  return invoke("social_post_check", { connectionId, platform: on, remoteId, handle }).catch(
    rethrow,
  );
}

/** Statistics of the given posts; `since` is a UTC date (YYYY-MM-DD) or null. */
export function socialStats(
  connectionId: string,
  on: SocialPlatform,
  ids: readonly string[],
  since: string | null,
): Promise<PostStats[]> {
  return invoke("social_stats", { connectionId, platform: on, ids, since }).catch(rethrow);
}
