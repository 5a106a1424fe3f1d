// The clip's kept versions: watch one, open its folder, or make it the current one again.
import { thRender } from "../../i18n/thRender";
import { versionLabel } from "../../lib/revise/versions";
import { Button } from "../../ui";
import type { ClipRenderState } from "./useClipRender";

const T = thRender.screen;
const V = thRender.versions;

export function VersionList({ state }: { state: ClipRenderState }) {
  const { versions, ratio, preview, reviseBusy } = state;
  return (
    <section className="render-step__versions">
      <h3 title={V.tip}>{V.heading}</h3>
      <p>{V.current(state.liveN)}</p>
      <ul>
        {versions.map((v) => {
          const first = Object.values(v.renders)[0];
          const has = !!v.renders[ratio];
          return (
            <li key={v.n} data-version={v.n}>
              <span>{versionLabel({ n: v.n, keptAt: first?.renderedAt ?? v.keptAt })}</span>{" "}
              <span>{Object.keys(v.renders).join(" · ")}</span>
              {v.changedAfter && v.changedAfter.length > 0 && (
                <div>{V.changedAfter(v.changedAfter.join(" · "))}</div>
              )}
              <div className="render-step__version-actions">
                <Button
                  size="sm"
                  disabled={!has}
                  title={has ? undefined : V.noRatio(ratio)}
                  onClick={() => state.setPreview(preview === v.n ? null : v.n)}
                >
                  {preview === v.n ? T.backToLatest : V.view}
                </Button>
                {first && (
                  <Button size="sm" variant="ghost" onClick={() => state.openFolder(first.outPath)}>
                    {V.openFolder}
                  </Button>
                )}
                <Button
                  size="sm"
                  disabled={reviseBusy}
                  title={reviseBusy ? V.busy : undefined}
                  onClick={() => state.restore(v.n)}
                >
                  {V.use}
                </Button>
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
