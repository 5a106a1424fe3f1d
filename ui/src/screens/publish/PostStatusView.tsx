// The dialog once the upload started: its progress and then how the post ended.
import { useMemo, useSyncExternalStore } from "react";
import { openInSystemBrowser } from "../../bridge/opener";
import type { SocialPlatform } from "../../bridge/social";
import { uploadProgress, type PostRecord } from "../../lib/social/posts";
import { Button } from "../../ui";
import { thPublish as T } from "../../i18n/thPublish";

/** An upload's percentage as the tracker last saw it. */
export function useUploadPercent(jobId: string | undefined): number | undefined {
  const subscribe = useMemo(() => uploadProgress.subscribe, []);
  return useSyncExternalStore(subscribe, () => uploadProgress.percent(jobId));
}

export function PostStatusView({
  post,
  platform,
  onClose,
}: {
  post: PostRecord | undefined;
  platform: SocialPlatform;
  onClose: () => void;
}) {
  const pct = useUploadPercent(post?.jobId);
  const status = post?.status ?? "uploading";
  const settled = status === "published" || status === "processing" || status === "failed";
  return (
    <div className="publish-dialog__status" role="status">
      {status === "uploading" ? (
        <>
          <p>{T.uploading(post?.accountName ?? "", pct ?? 0)}</p>
          <div className="publish-dialog__bar">
            <span style={{ width: `${pct ?? 2}%` }} />
          </div>
          <p className="muted">{T.uploadingNote}</p>
        </>
      ) : status === "processing" ? (
        <p>{T.processing(T.platform[platform])}</p>
      ) : status === "published" ? (
        <p>
          {T.published}
          {platform === "tiktok" ? T.publishedTiktok : ""}
          {post?.url ? (
            <Button variant="ghost" onClick={() => void openInSystemBrowser(post.url!)}>
              {T.openPost}
            </Button>
          ) : null}
        </p>
      ) : status === "failed" ? (
        <p className="publish-dialog__error">{post?.error || T.failed}</p>
      ) : (
        <p>{T.cancelled}</p>
      )}
      <Button onClick={onClose}>{settled ? T.close : T.closeBackground}</Button>
    </div>
  );
}
