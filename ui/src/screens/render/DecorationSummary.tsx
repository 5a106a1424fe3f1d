// "How this clip is decorated": the opening text, intro, outro, music, sound effects,
// transitions and logo as they would render now, with the way back to the finish step.
import { useEffect, useMemo, useState } from "react";
import { useFlow } from "../../app/flow";
import { clipReviewView } from "../../flow/clipView";
import type { CachedTranscript } from "../../flow/transcription";
import { thRender } from "../../i18n/thRender";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { finishSummary, type FinishRow } from "../../lib/revise";
import { Button } from "../../ui";

const T = thRender.screen;

export function DecorationSummary({
  project,
  channel,
  clip,
  ratio,
  stale,
  onEdit,
  onRender,
}: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  stale: boolean;
  onEdit(): void;
  onRender(): void;
}) {
  const flow = useFlow();
  const [transcripts, setTranscripts] = useState<Record<string, CachedTranscript> | null>(null);
  useEffect(() => {
    let live = true;
    const load = clip.board ? flow.loadTranscripts(project.id) : Promise.resolve({});
    void load.then(
      (found) => live && setTranscripts(found),
      () => live && setTranscripts({}),
    );
    return () => {
      live = false;
    };
    // Read once per clip; the flow's view changes with every job.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id, clip.id]);

  const rows = useMemo<FinishRow[]>(() => {
    if (!transcripts) return [];
    try {
      const view = clipReviewView({ project, channel, clip, ratio, transcripts });
      const render = clip.renders?.[ratio];
      return finishSummary({
        channel,
        clip,
        finish: view.finish,
        scenes: view.scenes,
        totalSec: view.totalSec,
        ...(render ? { render } : {}),
      });
    } catch {
      return [];
    }
  }, [project, channel, clip, ratio, transcripts]);

  return (
    <section className="render-step__decoration" aria-label={T.decoration}>
      <h3>{T.decoration}</h3>
      <dl>
        {rows.map((row) => (
          <div key={row.id} data-changed={row.changed}>
            <dt>{row.label}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
      <Button size="sm" variant="ghost" onClick={onEdit}>
        {T.editDecoration}
      </Button>
      {stale && (
        <p className="render-step__stale">
          {T.decorationStale}{" "}
          <Button size="sm" onClick={onRender}>
            {T.again}
          </Button>
        </p>
      )}
    </section>
  );
}
