// What the style screen hands each card it draws, kept apart from the seams so the folders that
// fill a seam can take it without importing the seams back.
import type { Channel, ChannelStyle } from "../../lib/project/types";

/** A card given the channel, the style change of the screen and its notice line. */
export interface ChannelCardProps {
  channel: Channel;
  onStyle: (change: (style: ChannelStyle) => ChannelStyle) => void;
  notice: (text: string) => void;
}
