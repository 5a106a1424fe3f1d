// The account to post from (or connecting one) and the render about to be posted.
import { assetUrl } from "../../bridge/assets";
import { isInShell } from "../../bridge";
import { socialConnectCancel, type SocialPlatform } from "../../bridge/social";
import type { Channel } from "../../lib/project/types";
import { Button } from "../../ui";
import { thPublish as T } from "../../i18n/thPublish";
import { PLATFORM_NAME } from "./publishRules";
import type { PublishState } from "./usePublishDialog";

export function AccountPicker({
  state,
  platform,
  channel,
}: {
  state: PublishState;
  platform: SocialPlatform;
  channel: Channel;
}) {
  const { accounts, account } = state;
  return (
    <fieldset className="publish-dialog__accounts">
      <legend>{T.accounts}</legend>
      {accounts.length ? (
        <select
          aria-label={T.accounts}
          value={account?.id ?? ""}
          onChange={(event) => state.setAccountId(event.target.value)}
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
      {state.connecting ? (
        <p>
          {T.waitingBrowser}{" "}
          <Button variant="ghost" onClick={() => void socialConnectCancel().catch(() => {})}>
            {T.cancel}
          </Button>
          <br />
          <span className="muted">{T.browserNote[platform]}</span>
        </p>
      ) : (
        <Button variant="ghost" onClick={() => void state.connect()}>
          {accounts.length ? T.connectOther : T.connect(PLATFORM_NAME[platform])}
        </Button>
      )}
    </fieldset>
  );
}

export function PublishPreview({
  state,
  platform,
}: {
  state: PublishState;
  platform: SocialPlatform;
}) {
  const { account, render, creator, durationSec } = state;
  if (!account || !render) return null;
  const max = creator?.maxDurationSec ?? null;
  return (
    <div className="publish-dialog__preview">
      {isInShell() ? <video src={assetUrl(render.outPath)} muted playsInline width={96} /> : null}
      <div>
        <p>
          {platform === "tiktok"
            ? creator
              ? T.postingAs(creator.nickname, creator.username)
              : null
            : T.postingToChannel(account.name)}
        </p>
        <p className="muted">
          {T.length(Math.round(durationSec), render.width ?? 0, render.height ?? 0)}
          {platform === "youtube" && durationSec > 180 ? T.notShorts : ""}
        </p>
        {platform === "tiktok" && max && durationSec > max ? (
          <p className="publish-dialog__reason">{T.tooLongForAccount(max)}</p>
        ) : null}
      </div>
    </div>
  );
}
