// The "record a web page" panel: the creator says what to show, the AI rehearses it in a
// controlled browser (page writes answered in place, nothing saved), the steps it found are
// reviewed and edited, and the recording is made from them. A real recording, whose writes reach
// the site, is allowed for one recording at a time after the creator types the site's host.
import { thScreenrec } from "../../i18n/thScreenrec";
import { ErrorBox } from "../shared/StatusWidgets";
import { ExploreChat } from "./ExploreChat";
import { RecordingJob, RecordingResult } from "./RecordingJob";
import { SiteAddress, SiteAdvanced, SiteLogin } from "./SiteLogin";
import { StepList } from "./StepList";
import { useScreenRec, type ScreenRecPanelProps } from "./useScreenRec";
import "./screenrec.css";

export type { ScreenRecPanelProps } from "./useScreenRec";

const T = thScreenrec;

export default function ScreenRecPanel(props: ScreenRecPanelProps) {
  const { onClose } = props;
  const { shared, site, chat, recording } = useScreenRec(props);
  const { busy, error, notice } = shared;

  return (
    <section className="screenrec-panel" aria-label={T.title}>
      <header className="screenrec-panel__head">
        <h2>{T.title}</h2>
        {onClose && (
          <button type="button" className="btn btn-sm" onClick={onClose}>
            {T.close}
          </button>
        )}
      </header>

      {error && <ErrorBox error={error} onDismiss={() => shared.setError(null)} />}
      {notice && (
        <div className="screenrec-notice" role="status">
          {notice}
        </div>
      )}

      <SiteAddress site={site} busy={busy} onFail={shared.fail} />
      <SiteLogin site={site} busy={busy} />
      <SiteAdvanced site={site} recording={recording} busy={busy} />
      <ExploreChat chat={chat} busy={busy} noBrowser={site.noBrowser} />

      <StepList rows={chat.rows} disabled={busy} onChange={chat.setRows} />

      <RecordingJob
        recording={recording}
        recordButton={chat.recordButton}
        busy={busy}
        noBrowser={site.noBrowser}
      />
      <RecordingResult recording={recording} />
    </section>
  );
}
