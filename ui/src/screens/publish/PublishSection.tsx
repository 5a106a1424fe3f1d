// The export step's "post straight from the app" section: the two targets and the clip's posting
// history with its statistics.
import { useEffect, useState } from "react";
import { openInSystemBrowser } from "../../bridge/opener";
import { socialPostCancel, type SocialPlatform } from "../../bridge/social";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { clipPosts, SOCIAL_REFRESH_EVENT, type PostRecord } from "../../lib/social/posts";
import { refreshStatus } from "../../lib/social/refresh";
import { Button } from "../../ui";
import { PublishDialog } from "./PublishDialog";
import { useUploadPercent } from "./PostStatusView";
import { thPublish as T } from "../../i18n/thPublish";
import "./publish.css";

const number = (n: number | undefined) => Math.round(n ?? 0).toLocaleString("th-TH");
const when = (ms: number) =>
  new Date(ms).toLocaleString("th-TH", { dateStyle: "medium", timeStyle: "short" });

export function PublishSection({
  project,
  channel,
  clip,
  postText,
}: {
  project: Project;
  channel: Channel;
  clip: Clip;
  postText: string;
}) {
  const [open, setOpen] = useState<SocialPlatform | null>(null);
  const status = useRefreshStatus();
  const hasRender = Boolean(clip.renders?.["9:16"]);
  const posts = [...clipPosts(clip)].sort((a, b) => b.postedAt - a.postedAt);
  const line = hasRender ? T.ready : clip.ratios.includes("9:16") ? T.renderFirst : T.noRatio;
  const refresh = () =>
    window.dispatchEvent(
      new CustomEvent(SOCIAL_REFRESH_EVENT, { detail: { channelId: channel.id, force: true } }),
    );
  return (
    <section className="card publish-section" aria-label={T.heading}>
      <h2>{T.heading}</h2>
      <p className="muted">{line}</p>
      <div className="publish-section__targets">
        <Button disabled={!hasRender} onClick={() => setOpen("tiktok")}>
          {T.postTo("TikTok")}
        </Button>
        <Button disabled={!hasRender} onClick={() => setOpen("youtube")}>
          {T.postTo("YouTube Shorts")}
        </Button>
      </div>
      {posts.length ? (
        <div className="publish-section__history">
          <h3>{T.history}</h3>
          {posts.some((p) => p.remoteId || p.postId) ? (
            <Button variant="ghost" disabled={status.busy} onClick={refresh}>
              {status.busy ? T.refreshing : T.refresh}
            </Button>
          ) : null}
          {status.error ? <p className="publish-dialog__error">{status.error}</p> : null}
          <ul>
            {posts.map((post) => (
              <PostEntry key={post.id} post={post} onRetry={() => setOpen(post.platform)} />
            ))}
          </ul>
        </div>
      ) : null}
      {open ? (
        <PublishDialog
          platform={open}
          project={project}
          channel={channel}
          clip={clip}
          postText={postText}
          onClose={() => setOpen(null)}
        />
      ) : null}
    </section>
  );
}

function useRefreshStatus() {
  const [status, setStatus] = useState(refreshStatus.get());
  useEffect(() => refreshStatus.subscribe(() => setStatus(refreshStatus.get())), []);
  return status;
}

function PostEntry({ post, onRetry }: { post: PostRecord; onRetry: () => void }) {
  const pct = useUploadPercent(post.jobId);
  const last = post.stats?.at(-1);
  return (
    <li className="publish-section__post" data-status={post.status}>
      <strong>{T.platform[post.platform]}</strong> · {post.accountName}{" "}
      <span className={`publish-tag publish-tag--${post.status}`}>
        {T.status[post.status]}
        {post.status === "uploading" && pct !== undefined ? ` ${pct}%` : ""}
      </span>
      {post.gone ? <span className="muted"> {T.gone}</span> : null}
      <div className="muted">
        {when(post.postedAt)} · {T.privacy[post.privacy] ?? post.privacy} · {post.title}
      </div>
      {last && last.views !== undefined ? (
        <div>
          {T.stats({
            views: number(last.views),
            likes: number(last.likes),
            comments: number(last.comments),
            ...(last.shares !== undefined ? { shares: number(last.shares) } : {}),
            ...(last.avgViewPct !== undefined ? { pct: number(last.avgViewPct) } : {}),
            at: when(last.at),
          })}
        </div>
      ) : null}
      {post.platform === "tiktok" && post.status === "published" && !post.postId ? (
        <div className="muted">{T.noPublicLink}</div>
      ) : null}
      {post.status === "failed" && post.error ? (
        <div className="publish-dialog__error">{post.error}</div>
      ) : null}
      <div className="publish-section__actions">
        {post.url ? (
          <Button variant="ghost" onClick={() => void openInSystemBrowser(post.url!)}>
            {T.openPost}
          </Button>
        ) : null}
        {post.status === "uploading" && post.jobId ? (
          <Button
            variant="ghost"
            onClick={() => void socialPostCancel(post.jobId!).catch(() => {})}
          >
            {T.cancel}
          </Button>
        ) : null}
        {post.status === "failed" || post.status === "cancelled" ? (
          <Button variant="ghost" onClick={onRetry}>
            {T.retry}
          </Button>
        ) : null}
      </div>
    </li>
  );
}
