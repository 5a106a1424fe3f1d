// The export step's post text: written by the AI or by hand, copied with the clip.
import { useState } from "react";
import { toDisplayError } from "../../lib/errors/display";
import { Button } from "../../ui";
import { ErrorBox } from "../shared/StatusWidgets";
import { withNote } from "../shared/cost";
import { thExport as T } from "../../i18n/thExport";
import { copyKeys } from "./postText";

export interface CaptionWriter {
  written: boolean;
  /** Answers the charge note of the writing, when one is shown. */
  write(signal: AbortSignal, onText: (caption: string) => void): Promise<string | null>;
  onStream(text: string | null): void;
}

export function PostTextPanel({
  text,
  onEdit,
  onFlash,
  credits = [],
  writer,
}: {
  text: string;
  onEdit: (text: string) => void;
  onFlash: (text: string) => void;
  credits?: readonly string[];
  writer?: CaptionWriter;
}) {
  const [running, setRunning] = useState<AbortController | null>(null);
  const [failure, setFailure] = useState<unknown>(null);
  const [status, setStatus] = useState<string | null>(null);
  const write = () => {
    if (!writer || running) return;
    const abort = new AbortController();
    setRunning(abort);
    setFailure(null);
    setStatus(null);
    writer
      .write(abort.signal, (caption) => writer.onStream(caption))
      .then(
        (charged) => setStatus(withNote(T.written, charged)),
        (error: unknown) => {
          const code = (error as { code?: string })?.code;
          if (!abort.signal.aborted && code !== "cancelled") setFailure(error);
        },
      )
      .finally(() => {
        writer.onStream(null);
        setRunning(null);
      });
  };
  const copyCredits = async () => {
    try {
      await navigator.clipboard.writeText(credits.join("\n"));
      onFlash(T.creditsCopied);
    } catch {
      onFlash(T.copyFailed(copyKeys(navigator.userAgent)));
    }
  };
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      onFlash(T.copied);
    } catch {
      onFlash(T.copyFailed(copyKeys(navigator.userAgent)));
    }
  };
  return (
    <section className="card export-step__post" aria-label={T.postHeading}>
      <h2>{T.postHeading}</h2>
      <textarea
        className="field__input"
        aria-label={T.postHeading}
        rows={6}
        value={text}
        onChange={(event) => onEdit(event.target.value)}
      />
      <Button onClick={() => void copy()}>{T.copy}</Button>
      {writer ? (
        <div className="export-step__row">
          {running ? (
            <>
              <span role="status">{T.writing}</span>
              <Button variant="ghost" onClick={() => running.abort()}>
                {T.stop}
              </Button>
            </>
          ) : (
            <Button onClick={write}>{writer.written ? T.rewrite : T.write}</Button>
          )}
          {status && !running ? <span className="muted">{status}</span> : null}
        </div>
      ) : null}
      {failure !== null ? (
        <ErrorBox
          error={toDisplayError(failure)}
          onRetry={write}
          onDismiss={() => setFailure(null)}
        />
      ) : null}
      {credits.length ? (
        <div className="export-step__credits">
          <h3>{T.creditsHeading}</h3>
          <pre>{credits.join("\n")}</pre>
          <Button variant="ghost" onClick={() => void copyCredits()}>
            {T.copyCredits}
          </Button>
          <p className="muted">{T.creditsNote}</p>
          {credits.some((line) => line.includes("CC BY-SA")) ? (
            <p className="export-step__warn">{T.ccBySa}</p>
          ) : null}
        </div>
      ) : null}
    </section>
  );
}
