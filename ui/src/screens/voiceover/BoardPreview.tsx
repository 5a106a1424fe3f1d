// The whole-clip preview beside the voice-over board's scenes, with the clip's music.
import { Link } from "react-router";
import { projectStepPath } from "../../app/paths";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { Button } from "../../ui";
import { musicTrackName } from "../board/Timeline";
import { VoiceoverPreview } from "../preview/VoiceoverPreview";

export function BoardPreview(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  play: { n: number } | null;
  onScene(id: string | null): void;
  onHide(): void;
}) {
  const { project, channel, clip } = props;
  const musicName = musicTrackName(channel, clip);
  return (
    <aside className="vo-board__preview">
      {musicName && (
        <p>
          {T.musicLine(musicName)}
          <Link to={projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`)}>
            {T.changeMusic}
          </Link>
        </p>
      )}
      <VoiceoverPreview
        project={project}
        channel={channel}
        clip={clip}
        ratio={props.ratio}
        play={props.play}
        onScene={props.onScene}
      />
      <Button size="sm" onClick={props.onHide}>
        {T.hidePreview}
      </Button>
    </aside>
  );
}
