// The site block: the address, the layout, the login kept in the channel's profile and the
// advanced settings (extra origins, the real-recording switch and its host check).
import type { ScreenLayout } from "../../bridge/screenrec";
import { thScreenrec } from "../../i18n/thScreenrec";
import type { RecordingState, SiteState } from "./useScreenRec";

const T = thScreenrec;

export function SiteAddress({
  site,
  busy,
  onFail,
}: {
  site: SiteState;
  busy: boolean;
  onFail: (failure: unknown, fallback: string) => void;
}) {
  return (
    <div className="screenrec-panel__site">
      <label className="field">
        <span className="field__label">{T.url.label}</span>
        <input
          className="field__input"
          value={site.urlText}
          placeholder={T.url.placeholder}
          disabled={busy}
          onChange={(event) => site.editUrl(event.target.value)}
          onBlur={() => {
            if (site.urlText.trim() !== "")
              void site.checkUrl().catch((failure) => onFail(failure, T.url.bad));
          }}
        />
      </label>
      <label className="field">
        <span className="field__label">{T.layout.label}</span>
        <select
          value={site.layout}
          disabled={busy}
          onChange={(event) => site.setLayout(event.target.value as ScreenLayout)}
        >
          <option value="desktop">{T.layout.desktop}</option>
          <option value="mobile">{T.layout.mobile}</option>
        </select>
      </label>
    </div>
  );
}

export function SiteLogin({ site, busy }: { site: SiteState; busy: boolean }) {
  return (
    <div className="screenrec-login">
      {site.loginOpen ? (
        <button
          type="button"
          className="btn btn-sm"
          disabled={busy}
          onClick={() => void site.finishLogin()}
        >
          {T.login.finish}
        </button>
      ) : (
        <button
          type="button"
          className="btn btn-sm"
          disabled={busy || site.noBrowser}
          onClick={() => void site.login()}
        >
          {T.login.open}
        </button>
      )}
      {site.hasLogin && <span className="muted">{T.login.has}</span>}
      <span className="muted">{T.login.tip}</span>
    </div>
  );
}

export function SiteAdvanced({
  site,
  recording,
  busy,
}: {
  site: SiteState;
  recording: RecordingState;
  busy: boolean;
}) {
  const { real, confirm } = recording;
  return (
    <details className="screenrec-advanced">
      <summary>{T.advanced}</summary>
      <label className="field">
        <span className="field__label">{T.extra.label}</span>
        <textarea
          className="field__input"
          rows={2}
          value={site.extraText}
          placeholder={T.extra.placeholder}
          disabled={busy}
          onChange={(event) => site.setExtraText(event.target.value)}
        />
      </label>
      <label className="screenrec-check">
        <input
          type="checkbox"
          checked={real}
          disabled={busy}
          onChange={(event) => recording.setReal(event.target.checked)}
        />
        {T.record.real}
      </label>
      {real && (
        <div className="screenrec-real">
          <div className="form-error">{T.record.realWarning}</div>
          <label className="field">
            <span className="field__label">
              {site.host ? T.record.confirm(site.host) : T.record.noHost}
            </span>
            <input
              className="field__input"
              value={confirm}
              disabled={busy || !site.host}
              onChange={(event) => recording.setConfirm(event.target.value)}
            />
          </label>
        </div>
      )}
      {site.hasLogin && !site.loginOpen && (
        <button
          type="button"
          className="btn btn-sm"
          disabled={busy}
          onClick={() => void site.forgetLogin()}
        >
          {T.login.forget}
        </button>
      )}
    </details>
  );
}
