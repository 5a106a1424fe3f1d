// Creating a channel: its name, its colour (the first one no channel wears yet is proposed) and
// its initials badge as it will look; the new channel opens on its style page.
import { useState } from "react";
import { useNavigate } from "react-router";
import { channelPath } from "../../app/paths";
import { thManage } from "../../i18n/thManage";
import {
  channelInitials,
  MAX_CHANNEL_NAME,
  normalizeChannelName,
  pickAvatarColor,
} from "../../lib/project/channels";
import { useStore } from "../../store";
import { Button } from "../../ui/Button";
import { InitialsAvatar } from "../../ui/marks";
import { OverlayPanel } from "../../ui/OverlayPanel";
import { ChannelColors } from "./ChannelColors";
import { limitField } from "../../lib/thai/graphemes";

const T = thManage.channel;

export function ChannelCreateDialog({ onClose }: { onClose: () => void }) {
  const { state, addChannel } = useStore();
  const navigate = useNavigate();
  const [name, setName] = useState("");
  const [color, setColor] = useState<[string, string]>(() => pickAvatarColor(state.channels));
  const clean = normalizeChannelName(name);
  const create = () => {
    if (!clean) return;
    const id = addChannel({ name: clean, color });
    onClose();
    navigate(channelPath(id, "style"));
  };
  const cancel = () => {
    setName("");
    setColor(pickAvatarColor(state.channels));
    onClose();
  };
  return (
    <OverlayPanel
      open
      variant="modal"
      width={440}
      title={T.createTitle}
      onClose={cancel}
      footer={
        <div className="manage-actions">
          <Button onClick={cancel}>{T.cancel}</Button>
          <Button variant="primary" disabled={!clean} onClick={create}>
            {T.create}
          </Button>
        </div>
      }
    >
      <form
        className="manage-channel-form"
        onSubmit={(event) => {
          event.preventDefault();
          create();
        }}
      >
        <div className="manage-channel-form__head">
          <InitialsAvatar initials={channelInitials(clean)} colors={color} size={48} />
          <label className="field">
            <span className="field__label">{T.name}</span>
            <input
              className="field__input"
              value={name}
              onChange={(event) => setName(limitField(name, event.target, MAX_CHANNEL_NAME))}
            />
          </label>
        </div>
        <ChannelColors value={color} onChange={setColor} />
      </form>
    </OverlayPanel>
  );
}
