// The channel's posting accounts and what its posted clips did: connecting TikTok and YouTube
// through the browser sign-in, disconnecting, and the summary of views that the AI may read.
import { useEffect, useState } from "react";
import {
  socialConnect,
  socialConnectCancel,
  socialDisconnect,
  socialError,
  type SocialPlatform,
} from "../../bridge/social";
import { thPublish } from "../../i18n/thPublish";
import type { Channel } from "../../lib/project/types";
import { storedPerformance } from "../../lib/social/performance";
import { channelConnections, clipPosts, SOCIAL_REFRESH_EVENT } from "../../lib/social/posts";
import { refreshStatus } from "../../lib/social/refresh";
import { useStore } from "../../store";
import { Button } from "../../ui";
import { usePublishEdits } from "./usePublishEdits";
import "./publish.css";

const T = thPublish.channel;
const PLATFORMS: SocialPlatform[] = ["tiktok", "youtube"];
const LABEL: Record<SocialPlatform, string> = { tiktok: "TikTok", youtube: "YouTube" };
const when = (ms: number) =>
  new Date(ms).toLocaleString("th-TH", {
    timeZone: "Asia/Bangkok",
    dateStyle: "medium",
    timeStyle: "short",
  });

export default function ChannelPostingPanel({ channel }: { channel: Channel }) {
  const store = useStore();
  const edits = usePublishEdits();
  const [connecting, setConnecting] = useState<SocialPlatform | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const [status, setStatus] = useState(refreshStatus.get());
  useEffect(() => refreshStatus.subscribe(() => setStatus(refreshStatus.get())), []);

  const accounts = channelConnections(channel);
  const performance = storedPerformance(channel);
  const published = store.state.projects
    .filter((p) => p.channelId === channel.id)
    .flatMap((p) => p.clips.flatMap(clipPosts))
    .filter((post) => post.status === "published").length;

  const connect = async (platform: SocialPlatform) => {
    setConnecting(platform);
    setNote(null);
    try {
      const account = await socialConnect(platform);
      edits.addAccount(channel.id, account);
      setNote(T.connected(LABEL[platform], account.name, channel.name));
    } catch (failure) {
      const error = socialError(failure);
      if (error.code !== "social_cancelled") setNote(error.message);
    } finally {
      setConnecting(null);
    }
  };

  const disconnect = (id: string) => {
    const account = accounts.find((a) => a.id === id);
    setAsking(null);
    // The tokens go with the back end's disconnect; its failure leaves nothing to show.
    void socialDisconnect(id).catch(() => undefined);
    edits.removeAccount(channel.id, id);
    if (account) setNote(T.disconnected(LABEL[account.platform], account.name));
  };

  const setEnabled = (enabled: boolean) => edits.setPerformanceOn(channel.id, enabled);

  const clear = () => {
    edits.clearPerformance(channel.id);
    setNote(T.cleared);
  };

  const refresh = () =>
    window.dispatchEvent(
      new CustomEvent(SOCIAL_REFRESH_EVENT, { detail: { channelId: channel.id, force: true } }),
    );

  const lines = performance?.lines ?? [];
  return (
    <section className="card publish-section" aria-label={T.heading}>
      <h2 title={T.tip}>{T.heading}</h2>
      {note ? <p role="status">{note}</p> : null}
      {accounts.length === 0 ? <p className="muted">{T.none}</p> : null}
      <ul>
        {accounts.map((account) => (
          <li key={account.id} className="publish-section__post">
            <span className="publish-tag">{LABEL[account.platform]}</span> {account.name}
            {account.handle
              ? ` ${account.handle.startsWith("@") ? "" : "@"}${account.handle}`
              : ""}{" "}
            {asking === account.id ? (
              <>
                <Button variant="ghost" onClick={() => disconnect(account.id)}>
                  {T.confirm}
                </Button>
                <Button variant="ghost" onClick={() => setAsking(null)}>
                  {T.keep}
                </Button>
              </>
            ) : (
              <Button variant="ghost" onClick={() => setAsking(account.id)}>
                {T.disconnect}
              </Button>
            )}
          </li>
        ))}
      </ul>
      <div className="publish-section__targets">
        {PLATFORMS.map((platform) =>
          connecting === platform ? (
            <span key={platform}>
              {T.waiting}{" "}
              <Button variant="ghost" onClick={() => void socialConnectCancel().catch(() => {})}>
                {T.cancel}
              </Button>
            </span>
          ) : (
            <Button
              key={platform}
              disabled={connecting !== null}
              onClick={() => void connect(platform)}
            >
              {T.connect(LABEL[platform])}
            </Button>
          ),
        )}
      </div>
      <h3>{T.results}</h3>
      {lines.length > 0 && performance ? (
        <>
          <label>
            <input
              type="checkbox"
              checked={performance.enabled !== false}
              onChange={(event) => setEnabled(event.target.checked)}
            />{" "}
            {T.useSwitch}
          </label>
          <ul>
            {lines.map((line) => (
              <li key={line}>{line}</li>
            ))}
          </ul>
          <p className="muted">
            {performance.enabled !== false ? T.aiReads : T.aiOff}
            {T.updated(when(performance.at), performance.posts)}
          </p>
        </>
      ) : (
        <p className="muted">{published > 0 ? T.needTwo(published) : T.nonePosted}</p>
      )}
      {status.error ? <p className="publish-dialog__error">{status.error}</p> : null}
      <div className="publish-section__targets">
        <Button variant="ghost" disabled={status.busy || published === 0} onClick={refresh}>
          {status.busy ? T.refreshing : T.refresh}
        </Button>
        {lines.length > 0 ? (
          <Button variant="ghost" onClick={clear}>
            {T.clear}
          </Button>
        ) : null}
      </div>
    </section>
  );
}
