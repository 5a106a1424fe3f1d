// The storyboard step's screens for voice-over and music-cut clips, loaded on demand.
import type { Channel, Project } from "../../lib/project/types";
import { MusicCut } from "./MusicCut";
import { VoiceoverBoard } from "./VoiceoverBoard";

export default function VoiceoverScreens(props: {
  screen: "music" | "voiceover";
  project: Project;
  channel: Channel;
  clipId: string | null;
}) {
  return props.screen === "music" ? (
    <MusicCut project={props.project} channel={props.channel} clipId={props.clipId} />
  ) : (
    <VoiceoverBoard project={props.project} channel={props.channel} clipId={props.clipId} />
  );
}
