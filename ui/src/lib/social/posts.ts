// The post records a clip keeps (`posts`) and the accounts a channel keeps
// (`social.connections`), read safely from the documents, and the rules that move a post as its
// upload job reports.
import type { PostResult, PostStatus, SocialAccount, SocialError } from "../../bridge/social";
import { editClip } from "../project/clipEdit";
import type { Channel, Clip, Project } from "../project/types";
import { thPublish } from "../../i18n/thPublish";
import type { PostState } from "./types";
import { isJsonRecord } from "../json/record";

export type { PostState };

export interface PostStatsEntry {
  at: number;
  views?: number;
  likes?: number;
  comments?: number;
  shares?: number;
  avgViewSec?: number;
  avgViewPct?: number;
}

export interface PostRecord {
  id: string;
  platform: "tiktok" | "youtube";
  connectionId: string;
  accountName: string;
  ratio: string;
  renderedAt?: number;
  durationSec?: number;
  title: string;
  privacy: string;
  postedAt: number;
  status: PostState;
  jobId?: string;
  remoteId?: string;
  postId?: string;
  url?: string;
  error?: string;
  gone?: boolean;
  stats?: PostStatsEntry[];
}

export const RESTARTED_MESSAGE = thPublish.restarted;
export const NO_RESULT_MESSAGE = thPublish.noResult;
/** After a finished upload the statistics are asked again this much later. */
export const STATS_AFTER_POST_MS = 60_000;

/** The clip's posts (records without an id or a known status are left out). */
export function clipPosts(clip: Clip): PostRecord[] {
  const list = (clip as { posts?: unknown }).posts;
  return Array.isArray(list)
    ? (list.filter(
        (p) => isJsonRecord(p) && typeof p.id === "string" && typeof p.status === "string",
      ) as PostRecord[])
    : [];
}

/** The channel's connected accounts. */
export function channelConnections(channel: Channel): SocialAccount[] {
  const social = (channel as { social?: unknown }).social;
  const list = isJsonRecord(social) ? social.connections : undefined;
  return Array.isArray(list)
    ? (list.filter((a) => isJsonRecord(a) && typeof a.id === "string") as SocialAccount[])
    : [];
}

/** The channel with the account added, replacing one of the same id. */
export function withConnection(channel: Channel, account: SocialAccount): Channel {
  const stored = (channel as { social?: unknown }).social;
  const social = isJsonRecord(stored) ? stored : {};
  const connections = [...channelConnections(channel).filter((a) => a.id !== account.id), account];
  return { ...channel, social: { ...social, connections } } as Channel;
}

/** The channel without the account of that id; the rest of its posting settings stay. */
export function withoutConnection(channel: Channel, id: string): Channel {
  const stored = (channel as { social?: unknown }).social;
  const social = isJsonRecord(stored) ? stored : {};
  const connections = channelConnections(channel).filter((a) => a.id !== id);
  return { ...channel, social: { ...social, connections } } as Channel;
}

/** The project with one post of one clip changed. */
export function changePost(
  project: Project,
  clipId: string,
  postId: string,
  change: (post: PostRecord) => PostRecord,
): Project {
  return editClip(project, clipId, (clip) => ({
    ...clip,
    posts: clipPosts(clip).map((p) => (p.id === postId ? change(p) : p)),
  }));
}

/** The project with a post appended to a clip. */
export function addPost(project: Project, clipId: string, post: PostRecord): Project {
  return editClip(project, clipId, (clip) => ({ ...clip, posts: [...clipPosts(clip), post] }));
}

/** Every post still uploading with a job to ask about. */
export function uploadingPosts(
  projects: readonly Project[],
): { projectId: string; clipId: string; post: PostRecord }[] {
  return projects.flatMap((project) =>
    project.clips.flatMap((clip) =>
      clipPosts(clip)
        .filter((post) => post.status === "uploading" && post.jobId)
        .map((post) => ({ projectId: project.id, clipId: clip.id, post })),
    ),
  );
}

function withoutJob(post: PostRecord): PostRecord {
  const { jobId: _jobId, ...rest } = post;
  return rest;
}

function applyResult(post: PostRecord, result: PostResult): PostRecord {
  return {
    ...withoutJob(post),
    status: result.state === "processing" ? "processing" : "published",
    remoteId: result.remoteId,
    ...(result.postId ? { postId: result.postId } : {}),
    ...(result.url ? { url: result.url } : {}),
    ...(result.privacy ? { privacy: result.privacy } : {}),
  };
}

/**
 * What a job's status does to its post: nothing while it uploads; its end state otherwise. A job
 * the back end no longer knows (the program was closed mid-upload) fails the post. `statsLater`
 * asks for a statistics refresh once the post went up.
 */
export function postAfterStatus(
  post: PostRecord,
  status: PostStatus | null,
): { post: PostRecord | null; statsLater: boolean } {
  if (!status) {
    return {
      post: { ...withoutJob(post), status: "failed", error: RESTARTED_MESSAGE },
      statsLater: false,
    };
  }
  if (status.state === "uploading") return { post: null, statsLater: false };
  if (status.state === "failed" || status.state === "cancelled") {
    const error = (status.error as SocialError | null)?.message;
    return {
      post: {
        ...withoutJob(post),
        status: status.state,
        ...(error ? { error } : {}),
      },
      statsLater: false,
    };
  }
  if (status.state === "done" || status.state === "processing") {
    if (!status.result) {
      return {
        post: { ...withoutJob(post), status: "failed", error: NO_RESULT_MESSAGE },
        statsLater: false,
      };
    }
    return { post: applyResult(post, status.result), statsLater: true };
  }
  return { post: null, statsLater: false };
}

/** An upload's percentage, none while the total is unknown. */
export function uploadPercent(sent: number, total: number): number | undefined {
  if (!(total > 0)) return undefined;
  return Math.min(100, Math.round((sent / total) * 100));
}

type ProgressListener = () => void;
const progress = new Map<string, { sent: number; total: number }>();
const listeners = new Set<ProgressListener>();

/** The page-wide upload progress: the last sent and total bytes per job. */
export const uploadProgress = {
  set(jobId: string, sent: number, total: number): void {
    progress.set(jobId, { sent, total });
    for (const listener of listeners) listener();
  },
  percent(jobId: string | undefined): number | undefined {
    const seen = jobId ? progress.get(jobId) : undefined;
    return seen ? uploadPercent(seen.sent, seen.total) : undefined;
  },
  subscribe(listener: ProgressListener): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

/** The window event that asks the tracker to refresh statistics. */
export const SOCIAL_REFRESH_EVENT = "zv:social-refresh";
