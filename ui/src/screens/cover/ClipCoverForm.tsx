// The clip cover panel's form: the headline texts and the AI's ideas for them, the candidate
// frames and the chosen time, saving the file set, and the files already saved.
import { hookStyleText } from "../../lib/story/hookStyles";
import type { TitleTemplate } from "../../lib/cover/templates";
import { thCover } from "../../i18n/thCover";
import { Button, Pill } from "../../ui";
import type { FinishPanelProps } from "../finish/panelProps";
import { ClipCoverFields } from "./ClipCoverFields";
import { CoverFilesBlock } from "./CoverFilesBlock";
import type { ClipCoverState } from "./useClipCover";

const T = thCover.panel;

export function ClipCoverForm(props: {
  panel: FinishPanelProps;
  template: TitleTemplate;
  state: ClipCoverState;
}) {
  const { project, clip, ratio, flash } = props.panel;
  const { template } = props;
  const { cover, lines, window, candidates, best, frameSec, note, finding, saving, picture } =
    props.state;
  const { asking, ideas, touchesFace, setCover, find, save, askAi } = props.state;
  const inOrder = [...(candidates ?? [])].sort((a, b) => a.t - b.t);
  return (
    <div className="cover-panel-form">
      <ClipCoverFields template={template} cover={cover} lines={lines} onCover={setCover} />
      <Button size="sm" variant="ghost" disabled={asking} onClick={() => void askAi()}>
        {asking ? thCover.ai.thinking : thCover.ai.headline}
      </Button>
      {ideas.length > 0 && (
        <ul className="cover-ideas" aria-label={thCover.ai.options}>
          {ideas.map((idea, i) => (
            <li key={i}>
              <button
                type="button"
                onClick={() =>
                  setCover({
                    line1: idea.line1,
                    line2: idea.line2,
                    accent: idea.accent.join(", "),
                  })
                }
              >
                {idea.type && <Pill>{hookStyleText(idea.type).label}</Pill>} {idea.line1}
                {idea.line2 ? ` / ${idea.line2}` : ""}
              </button>
            </li>
          ))}
        </ul>
      )}
      {touchesFace && <p className="warn">{T.touchesFace}</p>}
      <h4>{T.frame}</h4>
      <div className="cover-candidates">
        {inOrder.map((c) => (
          <button
            key={c.t}
            type="button"
            className={c.t === frameSec ? "selected" : undefined}
            title={[T.candidateTitle(c.t, c.score), ...c.notes].join(" · ")}
            onClick={() => setCover({ frameSec: c.t })}
          >
            <img src={c.data} alt={T.seconds(c.t)} width={48} />
            {c === best && <span className="pill">{T.best}</span>}
          </button>
        ))}
      </div>
      {note && <p className="muted">{note}</p>}
      <Button size="sm" variant="ghost" disabled={finding} onClick={() => void find()}>
        {T.newFrames}
      </Button>
      <label className="field">
        <span>{T.seconds(frameSec)}</span>
        <input
          type="range"
          aria-label={T.frame}
          min={0}
          max={Math.max(0.1, window)}
          step={0.04}
          value={frameSec}
          onChange={(e) => setCover({ frameSec: Number(e.target.value) })}
        />
      </label>
      <Button disabled={saving || !picture} onClick={() => void save()}>
        {saving ? T.saving : T.save}
      </Button>
      <CoverFilesBlock project={project} clip={clip} ratio={ratio} flash={flash} />
    </div>
  );
}
