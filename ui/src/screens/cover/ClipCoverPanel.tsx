// A clip's cover on the finish step: its headline lines, the frame it is drawn over (ranked
// candidates from the opening window), a live preview, and saving the JPG set for every platform.
import { titleText } from "../../lib/cover/templates";
import { thCover } from "../../i18n/thCover";
import type { FinishPanelProps } from "../finish/panelProps";
import "./cover.css";
import { ChannelCoverPanel } from "./ChannelCoverPanel";
import { ClipCoverForm } from "./ClipCoverForm";
import { ClipCoverGrid } from "./ClipCoverGrid";
import { ClipCoverPreview } from "./ClipCoverPreview";
import { useClipCover } from "./useClipCover";

const T = thCover.panel;

export default function ClipCoverPanel(props: FinishPanelProps) {
  const { project, channel, clip, flash } = props;
  const state = useClipCover(props);
  const { template, lines, window, picture, setCover } = state;

  if (!template?.enabled) {
    return <ChannelCoverPanel channel={channel} compact flash={flash} />;
  }

  return (
    <section className="cover-panel">
      <h3 title={T.tip(window)}>{T.heading}</h3>
      <div className="cover-panel-body">
        <ClipCoverForm panel={props} template={template} state={state} />
        <ClipCoverPreview channel={channel} template={template} state={state} />
      </div>
      <ClipCoverGrid channel={channel} clip={clip} template={template} state={state} />
      <details>
        <summary>{T.more}</summary>
        <ChannelCoverPanel
          channel={channel}
          compact
          heading={T.channelHeading(channel.name)}
          flash={flash}
          lines={lines}
          picture={picture}
          aiPick={{
            title: titleText(lines) || clip.title,
            ...(project.brief?.topic ? { topic: project.brief.topic } : {}),
            onAccent: (accent) => setCover({ accent: accent.join(", ") }),
          }}
        />
      </details>
    </section>
  );
}
