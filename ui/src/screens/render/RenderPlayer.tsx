// The render step's player: the render (or the kept version) being watched, its file line and
// check, and the way to render it (again).
import { assetUrl } from "../../bridge/assets";
import type { Job } from "../../flow/tracker";
import { thRender } from "../../i18n/thRender";
import { renderLength, renderFacts } from "../../lib/output";
import type { Clip, Ratio, RenderRecord } from "../../lib/project/types";
import { Button } from "../../ui";
import type { ClipRenderState } from "./useClipRender";

const T = thRender.screen;

export function RenderPlayer({ state, clip }: { state: ClipRenderState; clip: Clip }) {
  const { ratio, row, shown, previewed, inShell } = state;
  return (
    <section
      className={`render-step__player${ratio === "16:9" ? " is-wide" : ""}`}
      aria-label={T.result}
    >
      <Player
        shown={shown}
        running={row.running}
        inShell={inShell}
        ratio={ratio}
        autoPlay={previewed !== null}
        onStart={() => state.render(ratio)}
      />
      {previewed ? (
        <div className="render-step__version">
          {T.watching(previewed.n)}{" "}
          <Button size="sm" onClick={() => state.setPreview(null)}>
            {T.backToLatest}
          </Button>
        </div>
      ) : (
        state.liveNamed && <div className="render-step__version">{T.latest(state.liveN)}</div>
      )}
      {shown ? (
        <div className="render-step__file">{renderFacts(shown)}</div>
      ) : (
        typeof clip.board?.totalSec === "number" && (
          <div className="render-step__file">
            {renderLength(clip.board.totalSec)} · {ratio}
          </div>
        )
      )}
      {shown && <CheckLine check={shown.check} />}
      {!previewed && row.stale && <div className="render-step__stale">{T.staleLine}</div>}
      {row.rendered && !row.running && (
        <Button size="sm" onClick={() => state.render(ratio)}>
          {T.again}
        </Button>
      )}
    </section>
  );
}

function Player({
  shown,
  running,
  inShell,
  ratio,
  autoPlay,
  onStart,
}: {
  shown: RenderRecord | undefined;
  running: Job | undefined;
  inShell: boolean;
  ratio: Ratio;
  autoPlay: boolean;
  onStart: () => void;
}) {
  if (running) {
    return (
      <div className="render-step__screen" role="status">
        <strong>{Math.round(running.pct)}%</strong>
        <span>{running.message || T.working}</span>
      </div>
    );
  }
  if (shown && inShell) {
    return (
      <video
        key={shown.outPath}
        className="render-step__video"
        src={assetUrl(shown.outPath)}
        controls
        autoPlay={autoPlay}
      />
    );
  }
  if (shown) return <div className="render-step__screen">{T.outsideShell}</div>;
  return (
    <div className="render-step__screen">
      <span>{T.notRendered(ratio)}</span>
      <Button variant="primary" onClick={onStart}>
        {T.start}
      </Button>
    </div>
  );
}

function CheckLine({ check }: { check: unknown }) {
  if (!check || typeof check !== "object") return null;
  const { tone, line, details } = check as { tone?: string; line?: string; details?: unknown };
  if (typeof line !== "string" || !line) return null;
  const tip = Array.isArray(details) ? details.filter((d) => typeof d === "string").join("\n") : "";
  return (
    <div
      className="render-step__check"
      data-tone={tone === "error" || tone === "warn" ? tone : "ok"}
      title={tip ? `${T.checkTip}\n${tip}` : T.checkTip}
    >
      {line}
    </div>
  );
}
