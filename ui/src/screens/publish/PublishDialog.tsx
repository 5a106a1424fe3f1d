// The dialog that posts a clip's 9:16 render to TikTok or to YouTube as a Short: it connects an
// account when needed, collects what the platform requires, checks its limits, starts the
// upload and then follows it (the app-wide tracker moves the post record meanwhile).
import { openInSystemBrowser } from "../../bridge/opener";
import type { SocialPlatform } from "../../bridge/social";
import { clipPosts } from "../../lib/social/posts";
import { Button, OverlayPanel } from "../../ui";
import { thPublish as T, TIKTOK_POLICY_URLS } from "../../i18n/thPublish";
import { AccountPicker, PublishPreview } from "./AccountBlock";
import { PostStatusView } from "./PostStatusView";
import { PLATFORM_NAME } from "./publishRules";
import { TiktokFields } from "./TiktokFields";
import { usePublishDialog, type PublishDialogProps, type PublishState } from "./usePublishDialog";
import { YoutubeFields } from "./YoutubeFields";

/** A policy page opened in the system browser rather than the app's own view. */
function PolicyLink({ url, children }: { url: string; children: string }) {
  return (
    <a
      href={url}
      onClick={(event) => {
        event.preventDefault();
        void openInSystemBrowser(url);
      }}
    >
      {children}
    </a>
  );
}

function PublishFooter({
  state,
  platform,
  heading,
}: {
  state: PublishState;
  platform: SocialPlatform;
  heading: string;
}) {
  const { reason, starting } = state;
  const branded = state.tiktok.branded;
  return (
    <div className="publish-dialog__footer">
      {platform === "tiktok" ? (
        <p className="muted publish-dialog__consent">
          {(branded ? T.consentBranded : T.consent).join(" / ")}{" "}
          {branded ? (
            <PolicyLink url={TIKTOK_POLICY_URLS.brandedContent}>Branded Content Policy</PolicyLink>
          ) : null}{" "}
          <PolicyLink url={TIKTOK_POLICY_URLS.musicUsage}>Music Usage Confirmation</PolicyLink>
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
        onClick={() => void state.post()}
      >
        {starting ? T.starting : heading}
      </Button>
    </div>
  );
}

export function PublishDialog(props: PublishDialogProps) {
  const { platform, channel, clip, onClose } = props;
  const state = usePublishDialog(props);
  const heading = T.postTo(PLATFORM_NAME[platform]);
  if (state.postId) {
    return (
      <OverlayPanel open onClose={onClose} title={heading} variant="modal">
        <PostStatusView
          post={clipPosts(clip).find((p) => p.id === state.postId)}
          platform={platform}
          onClose={onClose}
        />
      </OverlayPanel>
    );
  }

  return (
    <OverlayPanel
      open
      onClose={state.close}
      title={heading}
      variant="modal"
      footer={<PublishFooter state={state} platform={platform} heading={heading} />}
    >
      <div className="publish-dialog">
        {state.error ? (
          <div className="publish-dialog__error" role="alert">
            {state.error.message}
          </div>
        ) : null}
        <AccountPicker state={state} platform={platform} channel={channel} />
        <PublishPreview state={state} platform={platform} />
        {platform === "tiktok" ? <TiktokFields state={state} /> : <YoutubeFields state={state} />}
      </div>
    </OverlayPanel>
  );
}
