// The channel's "เพลง & เสียงประกอบ" card: background music and its mood, the channel's songs,
// the sound library, how many sounds the AI adds, and the sounds every clip gets on its own.
import { Pill } from "../../ui";
import { ChannelMusicSection } from "./ChannelMusicSection";
import { ChannelSfxSection } from "./ChannelSfxSection";
import { CARD_TEXTS as T } from "./texts";
import { useChannelSounds, type ChannelMusicCardProps } from "./useChannelSounds";
import "./pickers.css";

export function ChannelMusicCard(props: ChannelMusicCardProps) {
  const sounds = useChannelSounds(props);
  return (
    <section className="card pk-card" aria-label={T.title}>
      <h3>
        {T.title} <Pill tone="green">{T.tag}</Pill>
      </h3>
      <ChannelMusicSection value={props.value} onChange={props.onChange} sounds={sounds} />
      <ChannelSfxSection value={props.value} onChange={props.onChange} sounds={sounds} />
    </section>
  );
}
