// Refreshing what the platforms say about posted clips: TikTok posts still being processed are
// checked, and published posts due for it get their statistics, grouped by account. One refresh
// runs at a time; its status is page-wide.
import type { PostResult, PostStats, SocialAccount } from "../../bridge/social";
import { socialError } from "../../bridge/social";
import type { Channel, Project } from "../project/types";
import { channelConnections, clipPosts, type PostRecord, type PostStatsEntry } from "./posts";

export const STATS_STALE_MS = 21_600_000;
const KEEP_STATS = 30;

export interface RefreshStatus {
  busy: boolean;
  error: string | null;
  at: number | null;
}

let current: RefreshStatus = { busy: false, error: null, at: null };
const listeners = new Set<() => void>();

export const refreshStatus = {
  get: (): RefreshStatus => current,
  set(next: RefreshStatus): void {
    current = next;
    for (const listener of listeners) listener();
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export interface RefreshDeps {
  check(
    connectionId: string,
    platform: "tiktok" | "youtube",
    remoteId: string,
    handle: string | null,
  ): Promise<PostResult>;
  stats(
    connectionId: string,
    platform: "tiktok" | "youtube",
    ids: readonly string[],
    since: string | null,
  ): Promise<PostStats[]>;
  now(): number;
}

function statsEntry(row: PostStats): PostStatsEntry {
  const entry: PostStatsEntry = { at: row.at };
  for (const key of ["views", "likes", "comments", "shares", "avgViewSec", "avgViewPct"] as const) {
    const value = row[key];
    if (typeof value === "number") entry[key] = value;
  }
  return entry;
}

/** A post the refresh changed, and where it lives. */
export interface MovedPost {
  projectId: string;
  clipId: string;
  post: PostRecord;
}

const utcDate = (ms: number) => new Date(ms).toISOString().slice(0, 10);

/**
 * The projects whose posts changed (and each changed post), and the errors to show. Forced refreshes ask for every
 * published post; others only for posts without statistics or with some older than six hours.
 */
export async function refreshPosts(
  projects: readonly Project[],
  channels: readonly Channel[],
  options: { force: boolean; channelId?: string },
  deps: RefreshDeps,
): Promise<{ changed: Project[]; moved: MovedPost[]; errors: string[] }> {
  const errors: string[] = [];
  const now = deps.now();
  // Post id → its new record, collected over every channel, applied to the projects at the end.
  const updates = new Map<string, PostRecord>();
  const latest = (post: PostRecord) => updates.get(post.id) ?? post;
  for (const channel of channels) {
    if (options.channelId && channel.id !== options.channelId) continue;
    const accounts = new Map<string, SocialAccount>(
      channelConnections(channel).map((a) => [a.id, a]),
    );
    const posts = projects
      .filter((p) => p.channelId === channel.id)
      .flatMap((p) => p.clips.flatMap((clip) => clipPosts(clip)));
    if (posts.length === 0) continue;
    for (const post of posts) {
      if (post.status !== "processing" || post.platform !== "tiktok" || !post.remoteId) continue;
      try {
        const result = await deps.check(
          post.connectionId,
          "tiktok",
          post.remoteId,
          accounts.get(post.connectionId)?.handle ?? null,
        );
        if (result.state === "published") {
          updates.set(post.id, {
            ...post,
            status: "published",
            remoteId: result.remoteId,
            ...(result.postId ? { postId: result.postId } : {}),
            ...(result.url ? { url: result.url } : {}),
            ...(result.privacy ? { privacy: result.privacy } : {}),
          });
        }
      } catch (failure) {
        const e = socialError(failure);
        if (!e.retry) updates.set(post.id, { ...post, status: "failed", error: e.message });
      }
    }
    const due = posts.map(latest).filter((post) => {
      if (post.status !== "published" || !post.postId || post.gone) return false;
      const last = post.stats?.at(-1);
      return options.force || !last || now - last.at > STATS_STALE_MS;
    });
    const groups = new Map<string, PostRecord[]>();
    for (const post of due)
      groups.set(post.connectionId, [...(groups.get(post.connectionId) ?? []), post]);
    for (const [connectionId, group] of groups) {
      const since = utcDate(Math.min(...group.map((p) => p.postedAt)));
      try {
        const rows = await deps.stats(
          connectionId,
          group[0]!.platform,
          group.map((p) => p.postId!),
          since,
        );
        for (const row of rows) {
          const post = group.find((p) => p.postId === row.id);
          if (!post) continue;
          if (row.missing) {
            updates.set(post.id, { ...post, gone: true });
            continue;
          }
          const { gone: _gone, ...rest } = post;
          updates.set(post.id, {
            ...rest,
            stats: [...(post.stats ?? []), statsEntry(row)].slice(-KEEP_STATS),
          });
        }
      } catch (failure) {
        const name = accounts.get(connectionId)?.name ?? group[0]!.accountName;
        errors.push(`${name}: ${socialError(failure).message}`);
      }
    }
  }
  const moved: MovedPost[] = projects.flatMap((project) =>
    project.clips.flatMap((clip) =>
      clipPosts(clip).flatMap((post) => {
        const next = updates.get(post.id);
        return next ? [{ projectId: project.id, clipId: clip.id, post: next }] : [];
      }),
    ),
  );
  const changed = projects.flatMap((project) => {
    let touched = false;
    const clips = project.clips.map((clip) => {
      const posts = clipPosts(clip);
      if (!posts.some((p) => updates.has(p.id))) return clip;
      touched = true;
      return { ...clip, posts: posts.map((p) => updates.get(p.id) ?? p) };
    });
    return touched ? [{ ...project, clips }] : [];
  });
  return { changed, moved, errors };
}
