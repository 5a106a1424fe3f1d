// The export step's picture: the rendered MP4 of the shown size (in the app), else where its
// render stands, with the render's facts and a way back when it no longer matches the edit.
import { assetUrl } from "../../bridge/assets";
import { thExport as T } from "../../i18n/thExport";
import type { Clip } from "../../lib/project/types";
import { Button } from "../../ui";
import { renderFacts } from "./postText";
import type { ExportScreenState } from "./useExportScreen";

export function ExportPlayer({ clip, state }: { clip: Clip; state: ExportScreenState }) {
  const { ratio, toRender } = state;
  const render = clip.renders?.[ratio];
  const job = state.renderJob(ratio);
  return (
    <div className="export-step__player" style={{ width: ratio === "16:9" ? 360 : 300 }}>
      <div className="export-step__frame" style={{ aspectRatio: ratio.replace(":", " / ") }}>
        {render && !job && state.inShell ? (
          <video src={assetUrl(render.outPath)} controls playsInline />
        ) : (
          <p className="muted">
            {job ? T.rendering(ratio) : render ? T.renderedInApp : T.notRendered(ratio)}
            {!render && !job ? (
              <Button variant="ghost" onClick={toRender}>
                {T.toRender}
              </Button>
            ) : null}
          </p>
        )}
      </div>
      {render ? <p className="muted">{renderFacts(render)}</p> : null}
      {render && state.stale[ratio] ? (
        <p className="export-step__stale">
          <Button variant="ghost" onClick={toRender}>
            {T.stale}
          </Button>
        </p>
      ) : null}
    </div>
  );
}
