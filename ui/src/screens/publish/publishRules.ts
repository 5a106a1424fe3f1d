// The dialog's pure rules: the form each platform collects, the upload request built from it and
// the post record kept on the clip once the upload started.
import type { CreatorInfo, PostRequest, SocialAccount, SocialPlatform } from "../../bridge/social";
import type { Clip } from "../../lib/project/types";
import type { PostRecord } from "../../lib/social/posts";
import { postTitle, youtubeTags } from "../../lib/social/publish";

export const PLATFORM_NAME: Record<SocialPlatform, string> = {
  tiktok: "TikTok",
  youtube: "YouTube",
};

let postSeq = 0;
const newPostId = () => `post-${Date.now().toString(36)}-${(postSeq += 1)}`;

export interface TiktokAllow {
  comment: boolean;
  duet: boolean;
  stitch: boolean;
}

export const NO_ALLOW: TiktokAllow = { comment: false, duet: false, stitch: false };

export interface TiktokForm {
  caption: string;
  privacy: string;
  allow: TiktokAllow;
  disclose: boolean;
  yourBrand: boolean;
  branded: boolean;
  aiLabel: boolean;
}

export interface YoutubeForm {
  title: string;
  description: string;
  privacy: string;
  kids: boolean | null;
  synthetic: boolean;
  notify: boolean;
}

/** The 9:16 render being posted. */
export type PostedRender = NonNullable<NonNullable<Clip["renders"]>["9:16"]>;

/** The upload request: only what the account allows is asked for. */
export function postRequest(
  platform: SocialPlatform,
  account: SocialAccount,
  render: PostedRender,
  clip: Clip,
  tiktok: TiktokForm,
  youtube: YoutubeForm,
  creator: CreatorInfo | null,
): PostRequest {
  if (platform === "tiktok") {
    const { allow, disclose } = tiktok;
    return {
      connectionId: account.id,
      platform,
      filePath: render.outPath,
      title: tiktok.caption.trim(),
      privacy: tiktok.privacy,
      ...(allow.comment && !creator?.commentDisabled ? { allowComment: true } : {}),
      ...(allow.duet && !creator?.duetDisabled ? { allowDuet: true } : {}),
      ...(allow.stitch && !creator?.stitchDisabled ? { allowStitch: true } : {}),
      brandOrganic: disclose && tiktok.yourBrand,
      brandContent: disclose && tiktok.branded,
      synthetic: tiktok.aiLabel,
      coverMs: 0,
      handle: creator?.username || account.handle || null,
    };
  }
  return {
    connectionId: account.id,
    platform,
    filePath: render.outPath,
    title: youtube.title.trim(),
    description: youtube.description,
    privacy: youtube.privacy,
    tags: youtubeTags(clip.postCaption?.hashtags ?? []),
    madeForKids: youtube.kids === true,
    synthetic: youtube.synthetic,
    notifySubscribers: youtube.notify,
  };
}

/** The post record the tracker follows from the upload's job; `typed` is the caption or title as typed. */
export function postRecord(
  req: PostRequest,
  typed: string,
  account: SocialAccount,
  render: PostedRender,
  clip: Clip,
  creator: CreatorInfo | null,
  jobId: string,
): PostRecord {
  const platform = req.platform;
  return {
    id: newPostId(),
    platform,
    connectionId: account.id,
    accountName: (platform === "tiktok" && creator?.nickname) || account.name,
    ratio: "9:16",
    ...(render.renderedAt ? { renderedAt: render.renderedAt } : {}),
    durationSec: render.durationSec,
    title: postTitle(typed, clip.title),
    privacy: req.privacy,
    postedAt: Date.now(),
    status: "uploading",
    jobId,
  };
}
