// The channel's AI profile on a page of its own: every profile card in order, the posting
// accounts after the learned rules while posting is on, and the template editor.
import { NAV_TEXTS } from "../../app/vocabulary";
import type { Channel } from "../../lib/project/types";
import { PageHeader } from "../../ui";
import { useTransientStatus } from "../../ui/useTransientStatus";
import { CardBox } from "./Card";
import { PROFILE_CARDS, useProfileCards } from "./profile/ProfileCards";
import "./channel.css";

export function ChannelAiScreen({ channel }: { channel: Channel }) {
  const [notice, setNotice] = useTransientStatus();
  const profile = useProfileCards(channel, setNotice);
  return (
    <div className="screen ch-ai">
      <PageHeader
        eyebrow={channel.name}
        title={NAV_TEXTS.channelAi}
        actions={
          <span className="ch-notice" role="status">
            {notice}
          </span>
        }
      />
      <div className="ch-style__cards">
        {PROFILE_CARDS.map((id) => (
          <CardBox key={id} id={id}>
            {profile.cards[id]}
          </CardBox>
        ))}
        {profile.afterLearned}
      </div>
      {profile.dialog}
    </div>
  );
}
