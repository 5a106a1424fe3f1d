// The export step's "use" card: each size's MP4 (save, open its folder, or render it first), the
// CapCut draft, the subtitles and the editor project files, with the last export's result and
// notes.
import type { NleFormat } from "../../bridge/editorExport";
import { NLE_FORMATS, thExport as T } from "../../i18n/thExport";
import type { Clip } from "../../lib/project/types";
import { Button } from "../../ui";
import { renderFacts } from "./postText";
import type { ExportScreenState } from "./useExportScreen";

export function ExportUseCard({ clip, state }: { clip: Clip; state: ExportScreenState }) {
  const { busy, mainResult, notes } = state;
  return (
    <section className="card export-step__use" aria-label={T.useCard} data-coach="export">
      <h2>{T.useCard}</h2>
      {clip.ratios.map((r) => {
        const rec = clip.renders?.[r];
        const running = state.renderJob(r);
        return (
          <div className="export-step__row" key={r}>
            <strong>{T.mp4Row(r)}</strong>
            <span className="muted">
              {running
                ? T.rowRendering(Math.round(running.pct))
                : rec
                  ? renderFacts(rec) +
                    (state.stale[r] ? T.rowStale : "") +
                    (rec.savedTo ? T.rowSavedTo(rec.savedTo) : "")
                  : T.rowNotRendered}
            </span>
            {rec && !running ? (
              <>
                <Button onClick={() => void state.saveMp4(r)}>{T.saveMp4}</Button>
                <Button variant="ghost" onClick={() => void state.openFolder(rec)}>
                  {T.openFolder}
                </Button>
              </>
            ) : null}
            {!rec && !running ? (
              <Button variant="ghost" onClick={state.toRender}>
                {T.toRender}
              </Button>
            ) : null}
          </div>
        );
      })}
      <div className="export-step__row">
        <strong>{T.capcutHeading}</strong>
        <Button disabled={busy !== null} onClick={() => void state.toCapcut(false)}>
          {busy === "capcut" ? T.capcutBusy : T.toCapcut}
        </Button>
        {state.info.draftsDirExists ? (
          <Button
            variant="ghost"
            disabled={busy !== null}
            onClick={() => void state.toCapcut(true)}
          >
            {T.chooseFolder}
          </Button>
        ) : null}
        {state.choosing ? (
          <span className="muted" role="status">
            {state.choosing}
          </span>
        ) : null}
      </div>
      <div className="export-step__row">
        <strong>{T.otherApps}</strong>
        <Button disabled={busy !== null} onClick={() => void state.saveSrt()}>
          {T.srt}
        </Button>
        {(Object.keys(NLE_FORMATS) as NleFormat[]).map((format) => (
          <Button
            key={format}
            disabled={busy !== null}
            title={NLE_FORMATS[format].editors}
            onClick={() => void state.toNle(format)}
          >
            {busy === format ? T.nleBusy : format === "fcp7" ? "XML" : "FCPXML"}
          </Button>
        ))}
      </div>
      {mainResult ? (
        <p className="export-step__result" role="status">
          {mainResult.message}
        </p>
      ) : null}
      {notes.length ? (
        <div className="export-step__notes">
          <h3>{T.notesHeading}</h3>
          <ul>
            {notes.map((note) => (
              <li key={note}>{note}</li>
            ))}
          </ul>
        </div>
      ) : null}
    </section>
  );
}
