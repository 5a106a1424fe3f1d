// The app-wide follower of social uploads, mounted once while direct posting is on: it asks the
// back end about every uploading post, moves the post records as their jobs end, and refreshes
// statistics on request. Its changes never enter the undo history.
import { useEffect } from "react";
import { socialPostCheck, socialPostStatus, socialStats } from "../../bridge/social";
import { useLatest } from "../../app/useLatest";
import {
  postAfterStatus,
  SOCIAL_REFRESH_EVENT,
  STATS_AFTER_POST_MS,
  uploadingPosts,
  uploadProgress,
} from "../../lib/social/posts";
import { nextPerformance } from "../../lib/social/performance";
import { refreshPosts, refreshStatus } from "../../lib/social/refresh";
import { useStore } from "../../store";
import { usePublishEdits } from "./usePublishEdits";

const POLL_MS = 1500;
const FIRST_REFRESH_MS = 20_000;

export function PostTracker() {
  const store = useStore();
  const latest = useLatest(store);
  const latestEdits = useLatest(usePublishEdits());

  useEffect(() => {
    let live = true;
    let polling = false;
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const later = (ms: number, run: () => void) => {
      const timer = setTimeout(() => {
        timers.delete(timer);
        if (live) run();
      }, ms);
      timers.add(timer);
    };

    const refresh = async (force: boolean, channelId?: string) => {
      if (refreshStatus.get().busy) return;
      refreshStatus.set({ ...refreshStatus.get(), busy: true });
      try {
        const { state } = latest.current;
        const { changed, moved, errors } = await refreshPosts(
          state.projects,
          state.channels,
          { force, ...(channelId ? { channelId } : {}) },
          { check: socialPostCheck, stats: socialStats, now: Date.now },
        );
        // Only the posts the refresh moved are written, onto the projects as they are now.
        for (const { projectId, clipId, post } of moved) {
          latestEdits.current.movePost(projectId, clipId, post.id, post);
        }
        // The channels' summaries follow their posts as the refresh left them.
        const after = state.projects.map((p) => changed.find((c) => c.id === p.id) ?? p);
        for (const channel of state.channels) {
          if (channelId && channel.id !== channelId) continue;
          const performance = nextPerformance(channel, after, Date.now());
          if (performance) latestEdits.current.setPerformance(channel.id, performance);
        }
        refreshStatus.set({ busy: false, error: errors.join(" · ") || null, at: Date.now() });
      } catch (failure) {
        refreshStatus.set({
          busy: false,
          error: failure instanceof Error ? failure.message : String(failure),
          at: Date.now(),
        });
      }
    };

    const poll = async () => {
      if (polling) return;
      polling = true;
      try {
        for (const { projectId, clipId, post } of uploadingPosts(latest.current.state.projects)) {
          let status;
          try {
            status = await socialPostStatus(post.jobId!);
          } catch {
            continue;
          }
          if (!live) return;
          if (status) uploadProgress.set(post.jobId!, status.sent, status.total);
          const next = postAfterStatus(post, status);
          if (next.post) latestEdits.current.movePost(projectId, clipId, post.id, next.post);
          if (next.statsLater) later(STATS_AFTER_POST_MS, () => void refresh(false));
        }
      } finally {
        polling = false;
      }
    };

    const interval = setInterval(() => void poll(), POLL_MS);
    later(FIRST_REFRESH_MS, () => void refresh(false));
    const onRefresh = (event: Event) => {
      const detail = (event as CustomEvent<{ channelId?: string; force?: boolean }>).detail ?? {};
      void refresh(detail.force !== false, detail.channelId);
    };
    window.addEventListener(SOCIAL_REFRESH_EVENT, onRefresh);
    return () => {
      live = false;
      clearInterval(interval);
      for (const timer of timers) clearTimeout(timer);
      window.removeEventListener(SOCIAL_REFRESH_EVENT, onRefresh);
    };
  }, [latest, latestEdits]);

  return null;
}
