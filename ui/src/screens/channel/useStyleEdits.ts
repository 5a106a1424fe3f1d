// The channel style screen's edits: a change of the channel's style from any of its cards, and the
// channel put back as it was when the screen opened (the parts the snapshot lacked removed).
import { withChannelStyle } from "../../flow/channelEdits";
import type { ChannelStyle } from "../../lib/project/types";
import { useStore } from "../../store";
import { type ChannelSnapshot, restoreSnapshot } from "./snapshot";

export interface StyleEdits {
  setStyle(change: (style: ChannelStyle) => ChannelStyle): void;
  restore(snapshot: ChannelSnapshot): void;
}

export function useStyleEdits(channelId: string): StyleEdits {
  const { updateChannel } = useStore();
  return {
    setStyle: (change) => updateChannel(channelId, (c) => withChannelStyle(c, change)),
    restore: (snapshot) => updateChannel(channelId, (c) => restoreSnapshot(c, snapshot)),
  };
}
