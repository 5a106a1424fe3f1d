// The export step before any clip is rendered.
import { useState } from "react";
import { stepLabel } from "../../app/steps";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { useChannelEdits } from "../shared/useChannelEdits";
import { Button, PageHeader } from "../../ui";
import { thExport as T } from "../../i18n/thExport";
import { fpsText } from "./postText";
import { PostTextPanel } from "./PostTextPanel";
import { FlashLine, useFlash } from "./useFlash";

export function ExportPlaceholder({
  project,
  channel,
  clip,
}: {
  project: Project;
  channel: Channel;
  clip: Clip | undefined;
}) {
  const [flash, setFlash] = useFlash();
  const P = T.placeholder;
  const channelEdits = useChannelEdits();
  const [learned, setLearned] = useState(false);
  const learn = () => {
    channelEdits.learnRules(channel.id, P.rules, P.ruleDetail(project.title));
    setLearned(true);
  };
  const caption = clip?.postCaption?.caption ?? P.postText;
  const [text, setText] = useState(caption);
  return (
    <div className="screen export-step">
      <PageHeader
        eyebrow={stepLabel(project, "export")}
        title={T.title(clip?.title ?? project.title)}
      />
      <FlashLine flash={flash} />
      <section className="card export-step__use">
        <div className="export-step__row">
          <Button onClick={() => setFlash(P.saveFile, "info")}>{T.saveMp4}</Button>
          <Button onClick={() => setFlash(P.capcut, "info")}>{T.toCapcut}</Button>
          <Button onClick={() => setFlash(P.srtXml, "info")}>SRT / XML</Button>
          <Button onClick={() => setFlash(P.language, "info")}>{T.ratio}</Button>
        </div>
      </section>
      <PostTextPanel text={text} onEdit={setText} onFlash={(text) => setFlash(text, "info")} />
      <section className="card export-step__learn" aria-label={P.learnHeading}>
        <h2>{P.learnHeading}</h2>
        <ul>
          {P.rules.map((rule) => (
            <li key={rule}>{rule}</li>
          ))}
        </ul>
        {learned ? (
          <p role="status">{P.learned(channel.name)}</p>
        ) : (
          <Button onClick={learn}>{P.learn}</Button>
        )}
      </section>
    </div>
  );
}

export { fpsText };
