// The dialog that posts a clip's 9:16 render to TikTok or to YouTube as a Short: it connects an
// account when needed, collects what the platform requires, checks its limits, starts the
// upload and then follows it (the app-wide tracker moves the post record meanwhile).
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import {
  socialConnect,
  socialConnectCancel,
  socialError,
  socialPostStart,
  socialTiktokCreator,
  type CreatorInfo,
  type PostRequest,
  type SocialError,
  type SocialPlatform,
} from "../../bridge/social";
import { openInSystemBrowser } from "../../bridge/opener";
import { assetUrl } from "../../bridge/assets";
import { isInShell } from "../../bridge";
import type { Channel, Clip, Project } from "../../lib/project/types";
import {
  addPost,
  channelConnections,
  clipPosts,
  uploadProgress,
  withConnection,
  type PostRecord,
} from "../../lib/social/posts";
import {
  blockingReason,
  brandedContentRules,
  postTitle,
  tiktokCaption,
  youtubeDescription,
  youtubeTags,
  youtubeTitle,
} from "../../lib/social/publish";
import { useStore } from "../../store";
import { Button, OverlayPanel } from "../../ui";
import { thPublish as T, TIKTOK_POLICY_URLS } from "../../i18n/thPublish";

const PLATFORM_NAME: Record<SocialPlatform, string> = { tiktok: "TikTok", youtube: "YouTube" };

let postSeq = 0;
const newPostId = () => `post-${Date.now().toString(36)}-${(postSeq += 1)}`;

export interface PublishDialogProps {
  platform: SocialPlatform;
  project: Project;
  channel: Channel;
  clip: Clip;
  postText: string;
  onClose: () => void;
}

export function PublishDialog({
  platform,
  project,
  channel,
  clip,
  postText,
  onClose,
}: PublishDialogProps) {
  const store = useStore();
  const render = clip.renders?.["9:16"];
  const accounts = channelConnections(channel).filter((a) => a.platform === platform);
  const [accountId, setAccountId] = useState<string | null>(accounts.at(-1)?.id ?? null);
  const account = accounts.find((a) => a.id === accountId) ?? accounts.at(-1) ?? null;
  const [connecting, setConnecting] = useState(false);
  const [error, setError] = useState<SocialError | null>(null);
  const [starting, setStarting] = useState(false);
  const [postId, setPostId] = useState<string | null>(null);

  // TikTok: what the account allows, read whenever the account changes.
  const [creator, setCreator] = useState<CreatorInfo | null>(null);
  const [creatorError, setCreatorError] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  const [caption, setCaption] = useState(() => tiktokCaption(postText));
  const [privacy, setPrivacy] = useState("");
  const [allow, setAllow] = useState({ comment: false, duet: false, stitch: false });
  const [disclose, setDisclose] = useState(false);
  const [yourBrand, setYourBrand] = useState(false);
  const [branded, setBranded] = useState(false);
  const [aiLabel, setAiLabel] = useState(Boolean(clip.voiceover));
  // YouTube.
  const [title, setTitle] = useState(() => youtubeTitle(clip));
  const [description, setDescription] = useState(() => youtubeDescription(postText));
  const [ytPrivacy, setYtPrivacy] = useState("public");
  const [kids, setKids] = useState<boolean | null>(null);
  const [synthetic, setSynthetic] = useState(false);
  const [notify, setNotify] = useState(true);

  useEffect(() => {
    if (platform !== "tiktok" || !account) return;
    let live = true;
    setReading(true);
    setCreatorError(null);
    setAllow({ comment: false, duet: false, stitch: false });
    void socialTiktokCreator(account.id).then(
      (info) => {
        if (!live) return;
        setCreator(info);
        setPrivacy((chosen) => (info.privacyOptions.includes(chosen) ? chosen : ""));
        setReading(false);
      },
      (failure: unknown) => {
        if (!live) return;
        setCreator(null);
        setCreatorError(T.creatorError(socialError(failure).message));
        setReading(false);
      },
    );
    return () => {
      live = false;
    };
  }, [platform, account?.id]); // eslint-disable-line react-hooks/exhaustive-deps

  const close = () => {
    if (connecting) void socialConnectCancel().catch(() => {});
    onClose();
  };

  const connect = async () => {
    setConnecting(true);
    setError(null);
    try {
      const added = await socialConnect(platform);
      store.updateChannel(channel.id, (c) => withConnection(c, added));
      setAccountId(added.id);
    } catch (failure) {
      const e = socialError(failure);
      if (e.code !== "social_cancelled") setError(e);
    } finally {
      setConnecting(false);
    }
  };

  const durationSec = render?.durationSec ?? 0;
  const rules = brandedContentRules({ privacy, brandedContent: branded });
  const reason = blockingReason({
    ratio: "9:16",
    hasRender: Boolean(render),
    hasAccount: Boolean(account),
    durationSec,
    ...(platform === "tiktok"
      ? {
          tiktok: {
            form: { caption, privacy, disclose, yourBrand, brandedContent: branded },
            creator,
            creatorError,
            reading,
          },
        }
      : { youtube: { title, description, madeForKids: kids } }),
  });

  const post = async () => {
    if (!render || !account || reason) return;
    setStarting(true);
    setError(null);
    const req: PostRequest =
      platform === "tiktok"
        ? {
            connectionId: account.id,
            platform,
            filePath: render.outPath,
            title: caption.trim(),
            privacy,
            ...(allow.comment && !creator?.commentDisabled ? { allowComment: true } : {}),
            ...(allow.duet && !creator?.duetDisabled ? { allowDuet: true } : {}),
            ...(allow.stitch && !creator?.stitchDisabled ? { allowStitch: true } : {}),
            brandOrganic: disclose && yourBrand,
            brandContent: disclose && branded,
            synthetic: aiLabel,
            coverMs: 0,
            handle: creator?.username || account.handle || null,
          }
        : {
            connectionId: account.id,
            platform,
            filePath: render.outPath,
            title: title.trim(),
            description,
            privacy: ytPrivacy,
            tags: youtubeTags(clip.postCaption?.hashtags ?? []),
            madeForKids: kids === true,
            synthetic,
            notifySubscribers: notify,
          };
    try {
      const jobId = await socialPostStart(req);
      const record: PostRecord = {
        id: newPostId(),
        platform,
        connectionId: account.id,
        accountName: (platform === "tiktok" && creator?.nickname) || account.name,
        ratio: "9:16",
        ...(render.renderedAt ? { renderedAt: render.renderedAt } : {}),
        durationSec: render.durationSec,
        title: postTitle(platform === "tiktok" ? caption : title, clip.title),
        privacy: req.privacy,
        postedAt: Date.now(),
        status: "uploading",
        jobId,
      };
      store.updateProject(project.id, (p) => addPost(p, clip.id, record), { history: false });
      setPostId(record.id);
    } catch (failure) {
      setError(socialError(failure));
    } finally {
      setStarting(false);
    }
  };

  const heading = T.postTo(PLATFORM_NAME[platform]);
  if (postId) {
    return (
      <OverlayPanel open onClose={onClose} title={heading} variant="modal">
        <PostStatusView
          post={clipPosts(clip).find((p) => p.id === postId)}
          platform={platform}
          onClose={onClose}
        />
      </OverlayPanel>
    );
  }

  const privacyOptions = creator?.privacyOptions ?? [];
  const max = creator?.maxDurationSec ?? null;
  return (
    <OverlayPanel
      open
      onClose={close}
      title={heading}
      variant="modal"
      footer={
        <div className="publish-dialog__footer">
          {platform === "tiktok" ? (
            <p className="muted publish-dialog__consent">
              {(branded ? T.consentBranded : T.consent).join(" / ")}{" "}
              {branded ? (
                <a
                  href={TIKTOK_POLICY_URLS.brandedContent}
                  onClick={(event) => {
                    event.preventDefault();
                    void openInSystemBrowser(TIKTOK_POLICY_URLS.brandedContent);
                  }}
                >
                  Branded Content Policy
                </a>
              ) : null}{" "}
              <a
                href={TIKTOK_POLICY_URLS.musicUsage}
                onClick={(event) => {
                  event.preventDefault();
                  void openInSystemBrowser(TIKTOK_POLICY_URLS.musicUsage);
                }}
              >
                Music Usage Confirmation
              </a>
            </p>
          ) : null}
          {reason ? (
            <p className="publish-dialog__reason" role="note">
              {reason}
            </p>
          ) : null}
          <Button
            variant="primary"
            disabled={reason !== null || starting}
            onClick={() => void post()}
          >
            {starting ? T.starting : heading}
          </Button>
        </div>
      }
    >
      <div className="publish-dialog">
        {error ? (
          <div className="publish-dialog__error" role="alert">
            {error.message}
          </div>
        ) : null}
        <fieldset className="publish-dialog__accounts">
          <legend>{T.accounts}</legend>
          {accounts.length ? (
            <select
              aria-label={T.accounts}
              value={account?.id ?? ""}
              onChange={(event) => setAccountId(event.target.value)}
            >
              {[...accounts].reverse().map((a) => (
                <option key={a.id} value={a.id}>
                  {T.accountOption(a.name, a.handle)}
                </option>
              ))}
            </select>
          ) : (
            <p>{T.notConnected(channel.name, PLATFORM_NAME[platform])}</p>
          )}
          {connecting ? (
            <p>
              {T.waitingBrowser}{" "}
              <Button variant="ghost" onClick={() => void socialConnectCancel().catch(() => {})}>
                {T.cancel}
              </Button>
              <br />
              <span className="muted">{T.browserNote[platform]}</span>
            </p>
          ) : (
            <Button variant="ghost" onClick={() => void connect()}>
              {accounts.length ? T.connectOther : T.connect(PLATFORM_NAME[platform])}
            </Button>
          )}
        </fieldset>
        {account && render ? (
          <div className="publish-dialog__preview">
            {isInShell() ? (
              <video src={assetUrl(render.outPath)} muted playsInline width={96} />
            ) : null}
            <div>
              <p>
                {platform === "tiktok"
                  ? creator
                    ? T.postingAs(creator.nickname, creator.username)
                    : null
                  : T.postingToChannel(account.name)}
              </p>
              <p className="muted">
                {T.length(Math.round(durationSec), render.width, render.height)}
                {platform === "youtube" && durationSec > 180 ? T.notShorts : ""}
              </p>
              {platform === "tiktok" && max && durationSec > max ? (
                <p className="publish-dialog__reason">{T.tooLongForAccount(max)}</p>
              ) : null}
            </div>
          </div>
        ) : null}
        {platform === "tiktok" ? (
          <>
            <label className="field">
              <span className="field__label">{T.caption}</span>
              <textarea
                className="field__input"
                rows={4}
                value={caption}
                onChange={(event) => setCaption(event.target.value)}
              />
              <span className={caption.length > 2200 ? "publish-dialog__over" : "muted"}>
                {T.captionCount(caption.length)}
              </span>
            </label>
            <label className="field">
              <span className="field__label">{T.whoCanSee}</span>
              <select
                className="field__input"
                aria-label={T.whoCanSee}
                value={privacy}
                onChange={(event) => setPrivacy(event.target.value)}
              >
                <option value="" disabled>
                  {T.noPrivacyPlaceholder}
                </option>
                {privacyOptions.map((option) => {
                  const off = option === "SELF_ONLY" && rules.selfOnlyDisabled;
                  return (
                    <option
                      key={option}
                      value={option}
                      disabled={off}
                      title={off ? T.selfOnlyBrandedTitle : undefined}
                    >
                      {off ? T.selfOnlyBranded : (T.privacy[option] ?? option)}
                    </option>
                  );
                })}
              </select>
            </label>
            <fieldset>
              <legend>{T.others}</legend>
              {(
                [
                  ["comment", T.allowComment, creator?.commentDisabled],
                  ["duet", T.allowDuet, creator?.duetDisabled],
                  ["stitch", T.allowStitch, creator?.stitchDisabled],
                ] as const
              ).map(([key, label, off]) => (
                <label key={key} title={off ? T.offTitles[key] : undefined}>
                  <input
                    type="checkbox"
                    disabled={Boolean(off)}
                    checked={allow[key] && !off}
                    onChange={(event) => setAllow({ ...allow, [key]: event.target.checked })}
                  />
                  {label}
                  {off ? T.offInTiktok : ""}
                </label>
              ))}
            </fieldset>
            <fieldset>
              <label>
                <input
                  type="checkbox"
                  checked={disclose}
                  onChange={(event) => setDisclose(event.target.checked)}
                />
                {T.disclose}
              </label>
              <p className="muted">{T.discloseNote}</p>
              {disclose ? (
                <>
                  <label>
                    <input
                      type="checkbox"
                      checked={yourBrand}
                      onChange={(event) => setYourBrand(event.target.checked)}
                    />
                    {T.yourBrand}
                  </label>
                  <label>
                    <input
                      type="checkbox"
                      checked={branded}
                      disabled={rules.brandedDisabled}
                      onChange={(event) => setBranded(event.target.checked)}
                    />
                    {T.brandedContent}
                  </label>
                  {rules.brandedDisabled ? <p className="muted">{T.brandedWhilePrivate}</p> : null}
                  {branded ? (
                    <p className="muted">{T.paidLabel}</p>
                  ) : yourBrand ? (
                    <p className="muted">{T.promoLabel}</p>
                  ) : null}
                </>
              ) : null}
            </fieldset>
            <label>
              <input
                type="checkbox"
                checked={aiLabel}
                onChange={(event) => setAiLabel(event.target.checked)}
              />
              {T.aiLabel}
            </label>
            <p className="muted">{T.tiktokNote}</p>
          </>
        ) : (
          <>
            <label className="field">
              <span className="field__label">{T.ytTitle}</span>
              <input
                className="field__input"
                value={title}
                onChange={(event) => setTitle(event.target.value)}
              />
              <span className="muted">{T.ytTitleCount([...title].length)}</span>
            </label>
            <label className="field">
              <span className="field__label">{T.ytDescription}</span>
              <textarea
                className="field__input"
                rows={5}
                value={description}
                onChange={(event) => setDescription(event.target.value)}
              />
              <span className="muted">
                {T.ytDescriptionCount(new TextEncoder().encode(description).length)}
              </span>
              <span className="muted">{T.ytDescriptionNote}</span>
            </label>
            <label className="field">
              <span className="field__label">{T.whoCanSee}</span>
              <select
                className="field__input"
                aria-label={T.whoCanSee}
                value={ytPrivacy}
                onChange={(event) => setYtPrivacy(event.target.value)}
              >
                {["public", "unlisted", "private"].map((option) => (
                  <option key={option} value={option}>
                    {T.privacy[option]}
                  </option>
                ))}
              </select>
            </label>
            <fieldset>
              <legend>{T.madeForKids}</legend>
              <label>
                <input
                  type="radio"
                  name="made-for-kids"
                  checked={kids === false}
                  onChange={() => setKids(false)}
                />
                {T.notForKids}
              </label>
              <label>
                <input
                  type="radio"
                  name="made-for-kids"
                  checked={kids === true}
                  onChange={() => setKids(true)}
                />
                {T.forKids}
              </label>
            </fieldset>
            <label>
              <input
                type="checkbox"
                checked={synthetic}
                onChange={(event) => setSynthetic(event.target.checked)}
              />
              {T.synthetic}
            </label>
            <label>
              <input
                type="checkbox"
                checked={notify}
                onChange={(event) => setNotify(event.target.checked)}
              />
              {T.notify}
            </label>
          </>
        )}
      </div>
    </OverlayPanel>
  );
}

/** An upload's percentage as the tracker last saw it. */
export function useUploadPercent(jobId: string | undefined): number | undefined {
  const subscribe = useMemo(() => uploadProgress.subscribe, []);
  return useSyncExternalStore(subscribe, () => uploadProgress.percent(jobId));
}

function PostStatusView({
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
