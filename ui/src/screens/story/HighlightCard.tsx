// One found highlight: its rank, score and marks, what it opens with, a preview of its range,
// its edges moved a phrase at a time, and the way to its clip's storyboard.
import { useNavigate } from "react-router";
import { projectStepPath } from "../../app/paths";
import { thBoard } from "../../i18n/thBoard";
import { movedEdge } from "../../lib/board/story";
import { clock } from "../../lib/cut/replan";
import type { Highlight, Project } from "../../lib/project/types";
import { highlightMarks, highlightPhrases } from "../../lib/story/storyStep";
import { playablePath } from "../../lib/preview/proxyQueue";
import { Button } from "../../ui";
import { RangePreview } from "./RangePreview";
import type { HighlightScreenState } from "./useHighlightScreen";

const T = thBoard.highlights;

export function HighlightCard(props: {
  project: Project;
  highlight: Highlight;
  rank: number;
  state: HighlightScreenState;
}) {
  const { project, highlight: h, rank } = props;
  const { speech, playing, setPlaying, setFlash, edits, clipOf, proxies } = props.state;
  const navigate = useNavigate();
  const marks = highlightMarks(h);
  const score = Math.round(h.score ?? 0);
  const label = score >= 80 ? T.great : score >= 65 ? T.good : T.fair;
  const clip = clipOf(h);
  const source = project.footage.find((f) => f.id === h.sourceId);
  const ids = speech?.phrases.filter((p) => p.sourceId === h.sourceId).map((p) => p.id) ?? [];
  const move = (edge: "start" | "end", step: -1 | 1) => {
    const to = movedEdge(ids, h.firstPhraseId, h.lastPhraseId, edge, step);
    if (!to || !speech) return;
    const first = edge === "start" ? to : h.firstPhraseId;
    const last = edge === "end" ? to : h.lastPhraseId;
    const a = speech.phrases.find((p) => p.id === first)!;
    const b = speech.phrases.find((p) => p.id === last)!;
    const start = a.start;
    const end = b.end;
    edits.moveHighlight(h.id, { firstPhraseId: first, lastPhraseId: last, start, end });
    setFlash(T.moved(clock(start), clock(end), Math.round(end - start)));
  };
  const can = (edge: "start" | "end", step: -1 | 1) =>
    movedEdge(ids, h.firstPhraseId, h.lastPhraseId, edge, step) !== null;
  const words = speech
    ? highlightPhrases(h, speech.phrases)
        .map((p) => p.text)
        .join(" ")
    : "";
  const n = (v: number | undefined) => (v === undefined ? "N/A" : `${v}/10`);
  return (
    <li className="highlight card" data-highlight={h.id}>
      <label>
        <input
          type="checkbox"
          checked={!!h.selected}
          aria-label={T.selectAria(h.title ?? `#${rank + 1}`)}
          onChange={() => edits.toggleHighlight(h.id)}
        />{" "}
        #{rank + 1}{" "}
        <span className={`chip chip--${score >= 80 ? "green" : score >= 65 ? "blue" : "plain"}`}>
          {T.score(score, label)}
        </span>
        {clip && <span className="chip">{T.hasClip}</span>}
      </label>
      <p className="muted">{T.span(clock(h.start), clock(h.end), Math.round(h.end - h.start))}</p>
      {h.title && <h3>{h.title}</h3>}
      {h.hookLine && <p>{T.opensWith(h.hookLine)}</p>}
      {h.reason && <p className="muted">{h.reason}</p>}
      <p className="muted">{T.marks(n(marks.stop), n(marks.content), n(marks.engage))}</p>
      {(h.capNotes ?? "")
        .split(" · ")
        .filter((note) => note.trim() !== "")
        .map((note, k) => (
          <p key={k} className="muted">
            {T.cap(note)}
          </p>
        ))}
      <div className="highlight__tools">
        <Button size="sm" onClick={() => setPlaying(playing === h.id ? null : h.id)}>
          {playing === h.id ? T.closePreview : T.preview}
        </Button>
        {(["start", "end"] as const).map((edge) => (
          <span key={edge} className="highlight__edge">
            {edge === "start" ? T.start : T.end}{" "}
            <Button size="sm" disabled={!can(edge, -1)} onClick={() => move(edge, -1)}>
              {T.earlier}
            </Button>
            <Button size="sm" disabled={!can(edge, 1)} onClick={() => move(edge, 1)}>
              {T.later}
            </Button>
          </span>
        ))}
        {clip && (
          <Button
            size="sm"
            onClick={() =>
              navigate(
                projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(clip.id)}`),
              )
            }
          >
            {T.openBoard}
          </Button>
        )}
      </div>
      {playing === h.id && source && (
        <RangePreview
          path={playablePath(proxies[source.media.hash], source.media.path).path}
          start={h.start}
          end={h.end}
          portrait={source.media.height > source.media.width}
        />
      )}
      {words && (
        <details>
          <summary>
            {T.words}
            {h.adjusted ? T.adjusted : ""}
          </summary>
          <p>{words}</p>
        </details>
      )}
    </li>
  );
}
