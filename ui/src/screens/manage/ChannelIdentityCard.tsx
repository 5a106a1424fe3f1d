// The channel's name and colour: the badge, the name (saved on leaving the field or Enter when
// it is not blank, Escape puts it back), the colour group and the way to delete the channel.
import { useEffect, useState } from "react";
import { thManage } from "../../i18n/thManage";
import { MAX_CHANNEL_NAME, normalizeChannelName } from "../../lib/project/channels";
import type { Channel } from "../../lib/project/types";
import { useStore } from "../../store";
import { useChannelEdits } from "../shared/useChannelEdits";
import { Button } from "../../ui/Button";
import { InitialsAvatar } from "../../ui/marks";
import { ChannelColors } from "./ChannelColors";
import { ChannelDeleteDialog } from "./ChannelDeleteDialog";
import { limitField } from "../../lib/thai/graphemes";

const T = thManage.channel;

export function ChannelIdentityCard({ channel }: { channel: Channel }) {
  const { state, renameChannel } = useStore();
  const channelEdits = useChannelEdits();
  const [name, setName] = useState(channel.name);
  const [deleting, setDeleting] = useState(false);
  useEffect(() => setName(channel.name), [channel.name]);
  const only = state.channels.length <= 1;

  const save = () => {
    if (normalizeChannelName(name) === "") setName(channel.name);
    else renameChannel(channel.id, name);
  };

  return (
    <div className="manage-channel-form">
      <h3 className="ch-card__title">{T.identityTitle}</h3>
      <div className="manage-channel-form__head">
        <InitialsAvatar initials={channel.initials} colors={channel.color} size={48} />
        <label className="field">
          <span className="field__label">{T.name}</span>
          <input
            className="field__input"
            value={name}
            onChange={(event) => setName(limitField(name, event.target, MAX_CHANNEL_NAME))}
            onBlur={save}
            onKeyDown={(event) => {
              if (event.key === "Enter" && !event.nativeEvent.isComposing) {
                event.preventDefault();
                save();
              } else if (event.key === "Escape") {
                event.preventDefault();
                setName(channel.name);
              }
            }}
          />
        </label>
      </div>
      <ChannelColors
        value={channel.color}
        onChange={(color) => channelEdits.setColor(channel.id, color)}
      />
      <div>
        <Button
          variant="danger"
          size="sm"
          disabled={only}
          title={only ? T.onlyChannel : undefined}
          onClick={() => setDeleting(true)}
        >
          {T.delete}
        </Button>
      </div>
      {deleting ? (
        <ChannelDeleteDialog channel={channel} onClose={() => setDeleting(false)} />
      ) : null}
    </div>
  );
}
