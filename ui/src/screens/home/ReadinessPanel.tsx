// The AI readiness panel: one row each for the script-writing AI, the AI voice-over and the
// transcriber, each "พร้อม" or what to do about it. The transcriber row starts the free local
// transcriber's background download by itself when that is allowed, and offers it as a button.
import clsx from "clsx";
import { useEffect, useState, useSyncExternalStore } from "react";
import { openInSystemBrowser } from "../../bridge";
import { thHome } from "../../i18n/thHome";
import { Button } from "../../ui/Button";
import { KeyRow } from "../settings/ai/KeyRow";
import { announceAiSetup, useAiReadiness, type AiReadiness } from "./readiness";
import {
  autoStartBackgroundDownload,
  backgroundDownload,
  cancelBackgroundDownload,
  startBackgroundDownload,
  subscribeBackgroundDownload,
  whisperInstallMb,
} from "./sttBackground";
import "./home.css";

const T = thHome.readiness;

export type ReadinessRow = "ai" | "voice" | "stt";
const ALL_ROWS: readonly ReadinessRow[] = ["ai", "voice", "stt"];

export interface ReadinessPanelProps {
  /** The panel's title (default "ความพร้อมของ AI"). */
  title?: string;
  /** The rows shown (default all three). */
  rows?: readonly ReadinessRow[];
  /** A readiness the caller already reads; else the panel reads its own. */
  readiness?: AiReadiness;
  className?: string;
}

export function useBackgroundDownload() {
  return useSyncExternalStore(subscribeBackgroundDownload, backgroundDownload, backgroundDownload);
}

export function ReadinessPanel(props: ReadinessPanelProps) {
  const own = useAiReadiness();
  const load = props.readiness ?? own;
  const rows = props.rows ?? ALL_ROWS;
  const title = props.title ?? T.title;
  return (
    <section className={clsx("card readiness", props.className)} aria-label={title}>
      <h2 className="readiness__title">{title}</h2>
      <ul className="readiness__rows">
        {rows.map((row) =>
          row === "stt" ? (
            <SttRow key={row} load={load} />
          ) : (
            <SetupRow key={row} row={row} load={load} />
          ),
        )}
      </ul>
    </section>
  );
}

function RowHead({ row, ready }: { row: ReadinessRow; ready: boolean | undefined }) {
  return (
    <span className="readiness__head">
      <span
        className={clsx(
          "readiness__dot",
          ready === true && "is-ready",
          ready === false && "is-missing",
        )}
        aria-hidden="true"
      />
      <span className="readiness__label">{T.rows[row]}</span>
    </span>
  );
}

function SetupRow({ row, load }: { row: "ai" | "voice"; load: AiReadiness }) {
  const ready = load.readiness[row];
  const [open, setOpen] = useState(false);
  const eleven = load.settings?.providers.find((p) => p.id === "elevenlabs");
  return (
    <li className="readiness__row" data-row={row}>
      <RowHead row={row} ready={ready} />
      {ready === undefined ? (
        <span className="muted">{T.checking}</span>
      ) : ready ? (
        <span className="readiness__ok">{T.ready}</span>
      ) : (
        <Button size="sm" aria-expanded={open} onClick={() => setOpen((now) => !now)}>
          {row === "ai" ? T.setupAi : T.setupVoice}
        </Button>
      )}
      {ready === false && open ? (
        <div className="readiness__help">
          {row === "ai" ? (
            <p>{T.aiHelp}</p>
          ) : (
            <>
              <p>
                {T.voiceHelpBefore}
                <a
                  href={T.elevenLabsUrl}
                  onClick={(event) => {
                    event.preventDefault();
                    void openInSystemBrowser(T.elevenLabsUrl);
                  }}
                >
                  {T.elevenLabsSite}
                </a>
                {T.voiceHelpAfter}
              </p>
              <KeyRow
                provider="elevenlabs"
                hasKey={eleven?.hasKey ?? false}
                hint={eleven?.keyHint}
                onChanged={() => {
                  announceAiSetup();
                  load.refresh();
                }}
              />
            </>
          )}
        </div>
      ) : null}
    </li>
  );
}

function SttRow({ load }: { load: AiReadiness }) {
  const ready = load.readiness.stt;
  const download = useBackgroundDownload();
  const { stt, refresh } = load;

  // Each new status may allow the download to start by itself.
  useEffect(() => {
    if (ready === false) autoStartBackgroundDownload(stt);
  }, [stt, ready]);

  // A finished download makes the transcriber ready: read it again.
  useEffect(() => {
    if (download.state === "done") refresh();
  }, [download.state, refresh]);

  let body;
  if (ready === undefined) body = <span className="muted">{T.checking}</span>;
  else if (ready) body = <span className="readiness__ok">{T.ready}</span>;
  else if (download.state === "running") {
    body = (
      <span className="readiness__download">
        <span className="readiness__bar" aria-hidden="true">
          <span style={{ width: `${download.pct}%` }} />
        </span>
        <span role="status">{T.downloading(download.pct)}</span>
        <Button size="sm" onClick={cancelBackgroundDownload}>
          {T.cancel}
        </Button>
      </span>
    );
  } else {
    const size = stt ? whisperInstallMb(stt) : 0;
    body = (
      <Button
        size="sm"
        disabled={!stt}
        onClick={() => stt && void startBackgroundDownload(stt)}
        title={download.state === "error" ? download.error : undefined}
      >
        {download.state === "error" ? T.retry : size > 0 ? T.downloadSized(size) : T.download}
      </Button>
    );
  }
  return (
    <li className="readiness__row" data-row="stt">
      <RowHead row="stt" ready={ready} />
      {body}
    </li>
  );
}
