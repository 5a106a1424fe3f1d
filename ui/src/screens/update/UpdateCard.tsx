// The settings' update card: the running version, the last check, what the service is doing,
// the notes of a newer version, the actions and the newest entries of the version history.
import { noteLines } from "../../bridge/updater";
import { UPDATE_TEXTS } from "../../i18n/thUpdate";
import { shownReleases } from "../../lib/update/history";
import { useUpdate } from "../../lib/update/current";
import { cardStateLine, downloadPct } from "../../lib/update/view";
import { Button } from "../../ui/Button";
import { Tag, Tip } from "../settings/parts";
import { ProgressBar, ReleaseList } from "./UpdateDialogs";
import "./update.css";

function checkedAt(at: number): string {
  return new Date(at).toLocaleString("th-TH", {
    timeZone: "Asia/Bangkok",
    day: "numeric",
    month: "short",
    year: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export function UpdateCard({ id = "set-upd" }: { id?: string }) {
  const service = useUpdate();
  const { state, language } = service;
  const t = UPDATE_TEXTS[language];
  const status = state.status;
  const available = status.kind === "available";
  const downloading = status.kind === "downloading";
  const busy = state.checking || status.kind === "checking" || downloading || !state.enabled;
  const latest = state.latest;
  const lines = latest && status.kind !== "ready" ? noteLines(latest.notes, language) : [];
  return (
    <section id={id} className="card set-section set-card upd-card" aria-label={t.settingsTitle}>
      <div className="set-row__head">
        <h2>{t.settingsTitle}</h2>
        <Tip text={t.autoNote} />
        {available ? <Tag tone="blue">{t.updateAvailableDot}</Tag> : null}
      </div>
      <dl className="upd-card__facts">
        <div>
          <dt>{t.current}</dt>
          <dd>{state.current ? `v${state.current}` : "-"}</dd>
        </div>
        <div>
          <dt>{t.lastChecked}</dt>
          <dd>{state.lastChecked === null ? "-" : checkedAt(state.lastChecked)}</dd>
        </div>
      </dl>
      <p role="status">{cardStateLine(state, t)}</p>
      {downloading ? <ProgressBar pct={downloadPct(state)} label={t.downloading} /> : null}
      {latest && lines.length > 0 ? (
        <div>
          <h3 className="upd-subtitle">{`${t.whatsNew} v${latest.version}`}</h3>
          <ul className="upd-notes">
            {lines.map((line, index) => (
              <li key={index}>{line}</li>
            ))}
          </ul>
        </div>
      ) : null}
      <div className="upd-card__actions">
        {status.kind === "ready" ? (
          <Button variant="primary" onClick={() => void service.restart()}>
            {t.restart}
          </Button>
        ) : (
          <>
            <Button disabled={busy} onClick={() => void service.checkNow()}>
              {t.checkNow}
            </Button>
            {available ? (
              <Button variant="primary" disabled={busy} onClick={() => void service.install()}>
                {t.updateNow}
              </Button>
            ) : null}
          </>
        )}
      </div>
      <h3 className="upd-subtitle">{t.historyTitle}</h3>
      <ReleaseList
        releases={shownReleases(state.current).slice(0, 3)}
        current={state.current}
        language={language}
        t={t}
      />
      <div>
        <Button size="sm" variant="ghost" onClick={service.history.show}>
          {t.fullHistory}
        </Button>
      </div>
    </section>
  );
}
