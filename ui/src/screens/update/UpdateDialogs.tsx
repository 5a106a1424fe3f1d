// The update notice and the version history, drawn by the update service while either is open.
import { useRef } from "react";
import { noteLines } from "../../bridge/updater";
import { UPDATE_TEXTS, type UpdateTexts } from "../../i18n/thUpdate";
import { releaseDate, releaseLines, shownReleases } from "../../lib/update/history";
import { useUpdate, type UpdateService } from "../../lib/update/current";
import { noticeBody, noticeTitle } from "../../lib/update/view";
import { Button } from "../../ui/Button";
import { OverlayPanel } from "../../ui/OverlayPanel";
import "./update.css";

export default function UpdateDialogs() {
  const service = useUpdate();
  return (
    <>
      {service.notice.open ? <UpdateNotice service={service} /> : null}
      {service.history.open && !service.notice.open ? <HistoryDialog service={service} /> : null}
    </>
  );
}

export function ProgressBar({ pct, label }: { pct: number | undefined; label: string }) {
  return (
    <div
      className={pct === undefined ? "upd-bar is-indeterminate" : "upd-bar"}
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={pct}
    >
      <span style={pct === undefined ? undefined : { width: `${pct}%` }} />
    </div>
  );
}

function UpdateNotice({ service }: { service: UpdateService }) {
  const { state, language } = service;
  const t = UPDATE_TEXTS[language];
  const later = useRef<HTMLButtonElement>(null);
  const body = noticeBody(state);
  const forced = state.forced !== null;
  const close = service.notice.close;
  let content;
  let actions = null;
  switch (body.kind) {
    case "disabled":
      content = <p>{t.devDisabled}</p>;
      actions = <Button onClick={close}>{t.close}</Button>;
      break;
    case "downloading": {
      const text = body.pct === 100 ? t.installing : t.downloading;
      content = (
        <div className="upd-progress">
          <p role="status">
            {text}
            {body.pct === undefined ? null : ` ${body.pct}%`}
          </p>
          <ProgressBar pct={body.pct} label={text} />
        </div>
      );
      break;
    }
    case "ready":
      content = <p>{t.ready}</p>;
      actions = (
        <Button variant="primary" onClick={() => void service.restart()}>
          {t.restart}
        </Button>
      );
      break;
    case "checking":
      content = <p role="status">{t.checking}</p>;
      break;
    case "failed":
      content = <p role="alert">{body.during === "install" ? t.installFailed : t.checkFailed}</p>;
      actions = (
        <>
          {forced ? null : <Button onClick={close}>{t.close}</Button>}
          <Button
            variant="primary"
            onClick={() =>
              void (body.during === "install" ? service.install() : service.checkNow())
            }
          >
            {t.retry}
          </Button>
        </>
      );
      break;
    case "latest":
      content = <LatestBody service={service} t={t} />;
      actions = (
        <>
          {forced ? null : (
            <button ref={later} type="button" className="btn btn-secondary" onClick={close}>
              {t.later}
            </button>
          )}
          <Button variant="primary" onClick={() => void service.install()}>
            {t.updateNow}
          </Button>
        </>
      );
      break;
    case "upToDate":
      content = (
        <p>
          {t.upToDate}
          {state.current ? ` (v${state.current})` : null}
        </p>
      );
      actions = <Button onClick={close}>{t.close}</Button>;
      break;
    default:
      content = <p>{state.current ? `${t.current} v${state.current}` : t.dialogTitle}</p>;
      actions = (
        <>
          <Button onClick={close}>{t.close}</Button>
          <Button variant="primary" onClick={() => void service.checkNow()}>
            {t.checkNow}
          </Button>
        </>
      );
  }
  return (
    <OverlayPanel
      open
      variant="modal"
      width={440}
      className="upd-notice"
      title={noticeTitle(state, t)}
      onClose={close}
      closeButton={!forced && body.kind !== "downloading"}
      initialFocus={body.kind === "latest" && !forced ? later : undefined}
      footer={actions ? <div className="upd-actions">{actions}</div> : undefined}
    >
      {content}
    </OverlayPanel>
  );
}

function LatestBody({ service, t }: { service: UpdateService; t: UpdateTexts }) {
  const { state, language } = service;
  const lines = noteLines(state.latest?.notes, language);
  const message = state.forced?.message;
  return (
    <div className="upd-latest">
      {state.forced ? (
        <div className="upd-forced">
          <p>{t.forcedBody(state.forced.minVersion)}</p>
          {message ? <p>{message[language] || message.th}</p> : null}
        </div>
      ) : null}
      {lines.length > 0 ? (
        <>
          <h3 className="upd-subtitle">{t.whatsNew}</h3>
          <ul className="upd-notes">
            {lines.map((line, index) => (
              <li key={index}>{line}</li>
            ))}
          </ul>
        </>
      ) : null}
      <p className="muted">{t.restartHint}</p>
    </div>
  );
}

function HistoryDialog({ service }: { service: UpdateService }) {
  const { state, language } = service;
  const t = UPDATE_TEXTS[language];
  const releases = shownReleases(state.current);
  const latest = state.latest && state.status.kind !== "upToDate" ? state.latest : null;
  return (
    <OverlayPanel
      open
      variant="modal"
      width={480}
      title={t.historyTitle}
      onClose={service.history.close}
    >
      {latest ? (
        <div className="upd-banner">
          <span>{t.available(latest.version)}</span>
          <Button
            size="sm"
            variant="primary"
            onClick={() => {
              service.history.close();
              service.notice.show();
            }}
          >
            {t.updateNow}
          </Button>
        </div>
      ) : null}
      <ReleaseList releases={releases} current={state.current} language={language} t={t} />
    </OverlayPanel>
  );
}

export function ReleaseList({
  releases,
  current,
  language,
  t,
}: {
  releases: ReturnType<typeof shownReleases>;
  current: string | null;
  language: "th" | "en";
  t: UpdateTexts;
}) {
  if (releases.length === 0) return <p className="muted">{t.historyEmpty}</p>;
  return (
    <ol className="upd-history">
      {releases.map((release) => (
        <li key={release.version}>
          <div className="upd-history__head">
            <strong>v{release.version}</strong>
            <span className="muted">{releaseDate(release.date, language)}</span>
            {release.version === current ? (
              <span className="pill upd-this">{t.thisVersion}</span>
            ) : null}
          </div>
          <ul>
            {releaseLines(release, language).map((line, index) => (
              <li key={index}>{line}</li>
            ))}
          </ul>
        </li>
      ))}
    </ol>
  );
}
