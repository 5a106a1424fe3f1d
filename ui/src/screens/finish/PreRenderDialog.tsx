// The check before a render: which b-roll slots are ready, which will show the speaker instead,
// and what matte cut-outs will add to the render time. The creator can go back or start anyway.
import type { BrollEntry } from "../../lib/broll/layers";
import type { ScenePlan } from "../../lib/cut/types";
import type { Clip } from "../../lib/project/types";
import { Button, OverlayPanel } from "../../ui";
import { type BoardJob, latestJob } from "../board/flowAccess";
import { clockText, type PreRenderSummary } from "./finishRules";
import { thFinish as T } from "../../i18n/thFinish";

export function PreRenderDialog(props: {
  summary: PreRenderSummary;
  clip: Clip;
  projectId: string;
  picking: Readonly<Record<string, BoardJob>>;
  onClose(): void;
  onPickBroll(): void;
  onStart(): void;
}) {
  const { summary, clip } = props;
  const plans = (Array.isArray(clip.board?.plans) ? clip.board.plans : []) as ScenePlan[];
  const sceneName = (entry: BrollEntry) => {
    const i = clip.scenes.findIndex((s) => s.id === entry.sceneId);
    return i >= 0 ? T.sceneName(i + 1) : entry.sceneId;
  };
  const at = (entry: BrollEntry) =>
    (plans.find((p) => p.sceneId === entry.sceneId)?.outStart ?? 0) + entry.offsetSec;
  const allReady = summary.missing.length === 0;
  const autoRunning =
    latestJob(props.picking, props.projectId, "broll", clip.id)?.status === "running";
  return (
    <OverlayPanel
      open
      variant="modal"
      width={520}
      title={T.checkTitle}
      onClose={props.onClose}
      footer={
        <>
          <Button onClick={props.onClose}>{allReady ? T.backToFix : T.pickFirst}</Button>
          <Button variant="primary" onClick={props.onStart}>
            {T.startRender}
          </Button>
        </>
      }
    >
      {allReady ? (
        <p className="finish-check__ok">
          <span aria-hidden="true">✓ </span>
          {summary.headline}
        </p>
      ) : (
        <p className="finish-check__warn" role="alert">
          <span aria-hidden="true">⚠ </span>
          {summary.headline}
        </p>
      )}
      {autoRunning && <p className="muted">{T.autoPicking}</p>}
      {summary.missing.length > 0 && (
        <ul className="finish-check__list">
          {summary.missing.map((entry) => (
            <li key={entry.id}>
              {entry.keyword
                ? T.missingWord(sceneName(entry), entry.keyword)
                : T.missingAt(sceneName(entry), clockText(at(entry)))}
              {entry.autoError && <span className="muted"> · {entry.autoError}</span>}{" "}
              <Button size="sm" onClick={props.onPickBroll}>
                {T.pickBroll}
              </Button>
            </li>
          ))}
        </ul>
      )}
      {summary.matteLine && <p>{summary.matteLine}</p>}
      {summary.matte.length > 0 && (
        <ul className="finish-check__list">
          {summary.matte.map((m) => (
            <li key={m.entry.id}>
              {T.matteSlot(
                sceneName(m.entry),
                m.entry.keyword,
                clockText(m.at),
                m.seconds.toFixed(1),
              )}
            </li>
          ))}
        </ul>
      )}
    </OverlayPanel>
  );
}
