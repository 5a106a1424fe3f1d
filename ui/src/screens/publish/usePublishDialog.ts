// The publish dialog's state: the account, what a TikTok account allows, both platforms' forms,
// connecting an account and starting the upload.
import { useEffect, useState } from "react";
import {
  socialConnect,
  socialConnectCancel,
  socialError,
  socialPostStart,
  socialTiktokCreator,
  type CreatorInfo,
  type SocialError,
  type SocialPlatform,
} from "../../bridge/social";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { channelConnections } from "../../lib/social/posts";
import {
  blockingReason,
  brandedContentRules,
  tiktokCaption,
  youtubeDescription,
  youtubeTitle,
} from "../../lib/social/publish";
import { thPublish as T } from "../../i18n/thPublish";
import {
  NO_ALLOW,
  postRecord,
  postRequest,
  type TiktokForm,
  type YoutubeForm,
} from "./publishRules";
import { usePublishEdits } from "./usePublishEdits";

export type PublishState = ReturnType<typeof usePublishDialog>;

/** What the dialog is opened with: the platform, the clip and where it sits, its post text. */
export interface PublishDialogProps {
  platform: SocialPlatform;
  project: Project;
  channel: Channel;
  clip: Clip;
  postText: string;
  onClose: () => void;
}

/** What a TikTok account allows, read whenever the account changes. */
function useCreator(
  enabled: boolean,
  accountId: string | undefined,
  onRead: (info: CreatorInfo) => void,
) {
  const [creator, setCreator] = useState<CreatorInfo | null>(null);
  const [creatorError, setCreatorError] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  useEffect(() => {
    if (!enabled || !accountId) return;
    let live = true;
    setReading(true);
    setCreatorError(null);
    void socialTiktokCreator(accountId).then(
      (info) => {
        if (!live) return;
        setCreator(info);
        onRead(info);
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
  }, [enabled, accountId]); // eslint-disable-line react-hooks/exhaustive-deps
  return { creator, creatorError, reading };
}

export function usePublishDialog({
  platform,
  project,
  channel,
  clip,
  postText,
  onClose,
}: PublishDialogProps) {
  const edits = usePublishEdits();
  const render = clip.renders?.["9:16"];
  const accounts = channelConnections(channel).filter((a) => a.platform === platform);
  const [accountId, setAccountId] = useState<string | null>(accounts.at(-1)?.id ?? null);
  const account = accounts.find((a) => a.id === accountId) ?? accounts.at(-1) ?? null;
  const [connecting, setConnecting] = useState(false);
  const [error, setError] = useState<SocialError | null>(null);
  const [starting, setStarting] = useState(false);
  const [postId, setPostId] = useState<string | null>(null);

  const [tiktok, setTiktokForm] = useState<TiktokForm>(() => ({
    caption: tiktokCaption(postText),
    privacy: "",
    allow: NO_ALLOW,
    disclose: false,
    yourBrand: false,
    branded: false,
    aiLabel: Boolean(clip.voiceover),
  }));
  const [youtube, setYoutubeForm] = useState<YoutubeForm>(() => ({
    title: youtubeTitle(clip),
    description: youtubeDescription(postText),
    privacy: "public",
    kids: null,
    synthetic: false,
    notify: true,
  }));
  const setTiktok = (patch: Partial<TiktokForm>) => setTiktokForm((f) => ({ ...f, ...patch }));
  const setYoutube = (patch: Partial<YoutubeForm>) => setYoutubeForm((f) => ({ ...f, ...patch }));

  const isTiktok = platform === "tiktok";
  // Another account allows other things: what was allowed is asked again.
  useEffect(() => {
    if (isTiktok && account) setTiktokForm((f) => ({ ...f, allow: NO_ALLOW }));
  }, [isTiktok, account?.id]); // eslint-disable-line react-hooks/exhaustive-deps
  const { creator, creatorError, reading } = useCreator(isTiktok, account?.id, (info) =>
    setTiktokForm((f) => (info.privacyOptions.includes(f.privacy) ? f : { ...f, privacy: "" })),
  );

  const close = () => {
    if (connecting) void socialConnectCancel().catch(() => {});
    onClose();
  };

  const connect = async () => {
    setConnecting(true);
    setError(null);
    try {
      const added = await socialConnect(platform);
      edits.addAccount(channel.id, added);
      setAccountId(added.id);
    } catch (failure) {
      const e = socialError(failure);
      if (e.code !== "social_cancelled") setError(e);
    } finally {
      setConnecting(false);
    }
  };

  const durationSec = render?.durationSec ?? 0;
  const rules = brandedContentRules({ privacy: tiktok.privacy, brandedContent: tiktok.branded });
  const reason = blockingReason({
    ratio: "9:16",
    hasRender: Boolean(render),
    hasAccount: Boolean(account),
    durationSec,
    ...(isTiktok
      ? {
          tiktok: {
            form: {
              caption: tiktok.caption,
              privacy: tiktok.privacy,
              disclose: tiktok.disclose,
              yourBrand: tiktok.yourBrand,
              brandedContent: tiktok.branded,
            },
            creator,
            creatorError,
            reading,
          },
        }
      : {
          youtube: {
            title: youtube.title,
            description: youtube.description,
            madeForKids: youtube.kids,
          },
        }),
  });

  const post = async () => {
    if (!render || !account || reason) return;
    setStarting(true);
    setError(null);
    const req = postRequest(platform, account, render, clip, tiktok, youtube, creator);
    try {
      const jobId = await socialPostStart(req);
      const typed = isTiktok ? tiktok.caption : youtube.title;
      const record = postRecord(req, typed, account, render, clip, creator, jobId);
      edits.addPost(project.id, clip.id, record);
      setPostId(record.id);
    } catch (failure) {
      setError(socialError(failure));
    } finally {
      setStarting(false);
    }
  };

  return {
    render,
    accounts,
    account,
    setAccountId,
    connecting,
    error,
    starting,
    postId,
    tiktok,
    setTiktok,
    youtube,
    setYoutube,
    creator,
    rules,
    reason,
    durationSec,
    close,
    connect,
    post,
  };
}
