// The "record a web page" panel: the creator says what to show, the AI rehearses it in a
// controlled browser (page writes answered in place, nothing saved), the steps it found are
// reviewed and edited, and the recording is made from them. A real recording, whose writes reach
// the site, is allowed for one recording at a time after the creator types the site's host.
import { type KeyboardEvent, useEffect, useRef, useState } from "react";
import { assetUrl } from "../../bridge/assets";
import { errorText, isErrorRecord, pageError } from "../../bridge/errors";
import { isInShell } from "../../bridge";
import { newJobId, onJobProgress } from "../../bridge/jobs";
import { mediaCancel } from "../../bridge/media";
import {
  screenrecCheckUrl,
  screenrecExploreAct,
  screenrecExploreClose,
  screenrecExploreOpen,
  screenrecExploreScreenshot,
  screenrecLoginFinish,
  screenrecLoginOpen,
  screenrecLoginState,
  screenrecProfileClear,
  screenrecRecord,
  screenrecStatus,
  type CheckedUrl,
  type RecordResult,
  type ScreenLayout,
  type ScreenStep,
} from "../../bridge/screenrec";
import { thScreenrec } from "../../i18n/thScreenrec";
import { isCancelled, toDisplayError, type DisplayError } from "../../lib/errors/display";
import { ErrorBox } from "../shared/StatusWidgets";
import { explore, type ActOutcome } from "./explore";
import { StepList, toRows, type StepRow } from "./StepList";
import { actionLabel, readySteps, tidyStep } from "../../lib/screenrec/steps";
import "./screenrec.css";

const T = thScreenrec;

export interface ScreenRecPanelProps {
  /** The channel id: its browser profile keeps the login. */
  profile: string;
  /** Background colour of the recording's frame. */
  brandColor: string;
  getProjectDir: () => Promise<string | null>;
  initialSteps?: readonly ScreenStep[];
  /** Runs before recording (to voice the lines first, say); its messages show as progress. */
  prepareSteps?: (steps: ScreenStep[], message: (text: string) => void) => Promise<ScreenStep[]>;
  initialLayout?: ScreenLayout;
  onRecorded?: (video: string, result: RecordResult) => void;
  onClose?: () => void;
}

interface ChatMessage {
  who: "me" | "ai";
  text: string;
}

interface RecordingJob {
  id: string;
  pct: number;
  message: string;
}

/** The address as typed, with "https://" in front when it has no web scheme. */
export function withScheme(text: string): string {
  const trimmed = text.trim();
  return trimmed === "" || /^https?:\/\//i.test(trimmed) ? trimmed : `https://${trimmed}`;
}

/**
 * The failure as shown. In the app the code `browser` is the recording browser's failure, not
 * the page's own "only in the app" error whose hint it would otherwise be given.
 */
function shownError(failure: unknown, fallback: string): DisplayError {
  const shown = toDisplayError(failure, fallback);
  const ownHint =
    isErrorRecord(failure) && typeof (failure as { hint?: unknown }).hint === "string";
  if (shown.code === "browser" && isInShell() && !ownHint) delete shown.hint;
  return shown;
}

/** A real recording needs the checked host typed back (case and spaces aside). */
export function hostConfirmed(typed: string, host: string | null): boolean {
  return !!host && typed.trim().toLowerCase() === host.toLowerCase();
}

export default function ScreenRecPanel(props: ScreenRecPanelProps) {
  const { profile, brandColor, getProjectDir, prepareSteps, onRecorded, onClose } = props;
  const [urlText, setUrlText] = useState("");
  const [host, setHost] = useState<string | null>(null);
  const [layout, setLayout] = useState<ScreenLayout>(props.initialLayout ?? "desktop");
  const [extraText, setExtraText] = useState("");
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [chat, setChat] = useState("");
  const [goal, setGoal] = useState("");
  const [rows, setRows] = useState<StepRow[]>(() => toRows(props.initialSteps ?? []));
  const [exploring, setExploring] = useState(false);
  const [status, setStatus] = useState("");
  const [screenshot, setScreenshot] = useState<string | null>(null);
  const [real, setReal] = useState(false);
  const [confirm, setConfirm] = useState("");
  const [job, setJob] = useState<RecordingJob | null>(null);
  const [result, setResult] = useState<RecordResult | null>(null);
  const [error, setError] = useState<DisplayError | null>(null);
  const [notice, setNotice] = useState("");
  const [loginOpen, setLoginOpen] = useState(false);
  const [hasLogin, setHasLogin] = useState(false);
  const [browser, setBrowser] = useState<boolean | null>(null);

  const cancelExplore = useRef(false);
  const cancelRecording = useRef(false);
  const session = useRef<string | null>(null);
  const mounted = useRef(true);
  const chatBox = useRef<HTMLTextAreaElement | null>(null);
  const recordButton = useRef<HTMLButtonElement | null>(null);
  /** Where the focus goes once a rehearsal ended and the controls are enabled again. */
  const focusNext = useRef<"record" | "chat" | null>(null);

  useEffect(() => {
    mounted.current = true;
    let live = true;
    screenrecStatus().then(
      (found) => {
        if (!live) return;
        setBrowser(found.browser !== null);
        if (!found.browser) {
          setError({ code: "no_browser", message: T.noBrowser.message, hint: T.noBrowser.hint });
        }
      },
      (failure: unknown) => live && setError(shownError(failure, T.noBrowser.message)),
    );
    screenrecLoginState(profile).then(
      (state) => {
        if (!live) return;
        setLoginOpen(state.open);
        setHasLogin(state.hasProfile);
      },
      () => undefined,
    );
    return () => {
      live = false;
      mounted.current = false;
      // Closing the panel ends the rehearsal and its browser.
      cancelExplore.current = true;
      const open = session.current;
      session.current = null;
      if (open) void screenrecExploreClose(open).catch(() => undefined);
    };
  }, [profile]);

  useEffect(() => {
    if (exploring || !focusNext.current) return;
    (focusNext.current === "record" ? recordButton.current : chatBox.current)?.focus();
    focusNext.current = null;
  }, [exploring]);

  const busy = exploring || job !== null;
  const noBrowser = browser === false;
  const steps = rows.map((row) => row.step);

  /** Checks the address; the checked one replaces the field and becomes the host to confirm. */
  const checkUrl = async (): Promise<CheckedUrl> => {
    const text = withScheme(urlText);
    if (text === "") throw pageError("invalid", T.url.empty);
    let checked: CheckedUrl;
    try {
      checked = await screenrecCheckUrl(text);
    } catch (failure) {
      throw shownError(failure, T.url.bad);
    }
    if (mounted.current) {
      setUrlText(checked.url);
      setHost(checked.host);
    }
    return checked;
  };

  const fail = (failure: unknown, fallback: string) => {
    if (mounted.current) setError(shownError(failure, fallback));
  };

  const extraOrigins = () => extraText.split(/\s+/).filter((entry) => entry !== "");

  const send = async () => {
    const text = chat.trim();
    if (text === "") {
      setError({ code: "invalid", message: T.chat.empty });
      chatBox.current?.focus();
      return;
    }
    setError(null);
    setNotice("");
    // Busy from here, so a second press cannot start a second rehearsal meanwhile.
    setExploring(true);
    let checked: CheckedUrl;
    try {
      checked = await checkUrl();
    } catch (failure) {
      fail(failure, T.url.bad);
      if (mounted.current) setExploring(false);
      return;
    }
    const nextGoal = goal && rows.length > 0 ? `${goal}\n${T.chat.revision(text)}` : text;
    setGoal(nextGoal);
    setChat("");
    setMessages((list) => [...list, { who: "me", text }]);
    cancelExplore.current = false;
    setStatus(T.explore.opening);
    setRows([]);
    setScreenshot(null);
    let accepted = 0;
    const found: StepRow[] = [];
    try {
      const opened = await screenrecExploreOpen({
        profile,
        url: checked.url,
        layout,
        extraOrigins: extraOrigins(),
      });
      session.current = opened.sessionId;
      if (!mounted.current) return;
      const act = async (step: ScreenStep): Promise<ActOutcome> => {
        const id = session.current;
        if (!id) return { ok: false, error: T.explore.cancelled };
        setStatus(T.explore.trying(accepted + 1, actionLabel(step.action)));
        let outcome: ActOutcome;
        try {
          const reply = await screenrecExploreAct(id, tidyStep(step));
          outcome = { ok: reply.ok, error: reply.error, snapshot: reply.snapshot };
        } catch (failure) {
          outcome = { ok: false, error: errorText(failure) };
        }
        const picture = await screenrecExploreScreenshot(id).catch(() => null);
        if (picture && mounted.current) setScreenshot(picture);
        return outcome;
      };
      const explored = await explore({
        goal: nextGoal,
        url: checked.url,
        layout,
        snapshot: opened.snapshot,
        isCancelled: () => cancelExplore.current,
        act,
        onEvent: (event) => {
          if (event.kind !== "step" || !mounted.current) return;
          accepted += 1;
          found.push({ key: event.step.id!, step: event.step });
          setRows([...found]);
        },
      });
      if (!mounted.current) return;
      const n = explored.steps.length;
      setMessages((list) => [
        ...list,
        {
          who: "ai",
          text: explored.finished ? T.chat.finished(n) : T.chat.stopped(n, explored.reason),
        },
      ]);
    } catch (failure) {
      if (!mounted.current) return;
      setMessages((list) => [...list, { who: "ai", text: T.chat.failed }]);
      fail(failure, T.chat.failed);
    } finally {
      const open = session.current;
      session.current = null;
      if (open) void screenrecExploreClose(open).catch(() => undefined);
      if (mounted.current) {
        setExploring(false);
        setStatus("");
        focusNext.current = found.length > 0 ? "record" : "chat";
      }
    }
  };

  const onChatKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (!busy && !noBrowser) void send();
  };

  const login = async () => {
    setError(null);
    try {
      const checked = await checkUrl();
      try {
        await screenrecLoginOpen(profile, checked.url);
      } catch (failure) {
        fail(failure, T.login.openFailed);
        return;
      }
      setLoginOpen(true);
      setNotice(T.login.opened);
    } catch (failure) {
      fail(failure, T.url.bad);
    }
  };

  const finishLogin = async () => {
    setError(null);
    try {
      await screenrecLoginFinish(profile);
      setLoginOpen(false);
      setHasLogin(true);
      setNotice(T.login.kept);
    } catch (failure) {
      fail(failure, T.login.finishFailed);
    }
  };

  const forgetLogin = async () => {
    setError(null);
    try {
      await screenrecProfileClear(profile);
      setHasLogin(false);
      setNotice(T.login.cleared);
    } catch (failure) {
      fail(failure, T.login.clearFailed);
    }
  };

  const record = async () => {
    setError(null);
    setNotice("");
    setResult(null);
    const mode = real ? "real" : "rehearsal";
    // Set once the recording itself starts: a request refused before it keeps the real switch.
    let started = false;
    try {
      const checked = await checkUrl();
      const ready = readySteps(steps);
      if (!ready.ok) throw pageError("invalid", ready.message);
      if (mode === "real" && !hostConfirmed(confirm, checked.host)) {
        throw pageError("invalid", T.record.confirm(checked.host));
      }
      const dir = await getProjectDir();
      if (!dir) throw pageError("not_found", T.record.noFolder);
      const jobId = newJobId("screenrec");
      cancelRecording.current = false;
      setJob({ id: jobId, pct: 0, message: T.record.starting });
      const stop = onJobProgress(jobId, (progress) => {
        if (!mounted.current) return;
        setJob((current) =>
          current && current.id === jobId
            ? { ...current, pct: progress.pct, message: progress.message ?? current.message }
            : current,
        );
      });
      try {
        let toRecord = ready.steps;
        if (prepareSteps) {
          const say = (text: string) =>
            mounted.current &&
            setJob((current) =>
              current && current.id === jobId ? { ...current, message: text } : current,
            );
          toRecord = (await prepareSteps(toRecord, say)).map(tidyStep);
        }
        if (cancelRecording.current) throw pageError("cancelled", T.record.cancelled);
        started = true;
        const recorded = await screenrecRecord(
          dir,
          {
            profile,
            url: checked.url,
            layout,
            mode,
            ...(mode === "real" ? { confirmHost: confirm.trim() } : {}),
            steps: toRecord,
            extraOrigins: extraOrigins(),
            ...(brandColor.trim() ? { bgFrom: brandColor.trim() } : {}),
          },
          jobId,
        );
        if (mounted.current) setResult(recorded);
        onRecorded?.(recorded.video, recorded);
      } finally {
        stop();
      }
    } catch (failure) {
      if (!mounted.current) return;
      if (isCancelled(failure)) setNotice(T.record.cancelled);
      else fail(failure, T.record.failed);
    } finally {
      if (mounted.current) {
        setJob(null);
        // A real recording is for one recording only.
        if (started) {
          setReal(false);
          setConfirm("");
        }
      }
    }
  };

  const cancelJob = () => {
    cancelRecording.current = true;
    if (job) void mediaCancel(job.id).catch(() => undefined);
  };

  const confirmed = hostConfirmed(confirm, host);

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

      {error && <ErrorBox error={error} onDismiss={() => setError(null)} />}
      {notice && (
        <div className="screenrec-notice" role="status">
          {notice}
        </div>
      )}

      <div className="screenrec-panel__site">
        <label className="field">
          <span className="field__label">{T.url.label}</span>
          <input
            className="field__input"
            value={urlText}
            placeholder={T.url.placeholder}
            disabled={busy}
            onChange={(event) => {
              setUrlText(event.target.value);
              setHost(null);
            }}
            onBlur={() => {
              if (urlText.trim() !== "")
                void checkUrl().catch((failure) => fail(failure, T.url.bad));
            }}
          />
        </label>
        <label className="field">
          <span className="field__label">{T.layout.label}</span>
          <select
            value={layout}
            disabled={busy}
            onChange={(event) => setLayout(event.target.value as ScreenLayout)}
          >
            <option value="desktop">{T.layout.desktop}</option>
            <option value="mobile">{T.layout.mobile}</option>
          </select>
        </label>
      </div>

      <div className="screenrec-login">
        {loginOpen ? (
          <button
            type="button"
            className="btn btn-sm"
            disabled={busy}
            onClick={() => void finishLogin()}
          >
            {T.login.finish}
          </button>
        ) : (
          <button
            type="button"
            className="btn btn-sm"
            disabled={busy || noBrowser}
            onClick={() => void login()}
          >
            {T.login.open}
          </button>
        )}
        {hasLogin && <span className="muted">{T.login.has}</span>}
        <span className="muted">{T.login.tip}</span>
      </div>

      <details className="screenrec-advanced">
        <summary>{T.advanced}</summary>
        <label className="field">
          <span className="field__label">{T.extra.label}</span>
          <textarea
            className="field__input"
            rows={2}
            value={extraText}
            placeholder={T.extra.placeholder}
            disabled={busy}
            onChange={(event) => setExtraText(event.target.value)}
          />
        </label>
        <label className="screenrec-check">
          <input
            type="checkbox"
            checked={real}
            disabled={busy}
            onChange={(event) => {
              setReal(event.target.checked);
              setConfirm("");
            }}
          />
          {T.record.real}
        </label>
        {real && (
          <div className="screenrec-real">
            <div className="form-error">{T.record.realWarning}</div>
            <label className="field">
              <span className="field__label">
                {host ? T.record.confirm(host) : T.record.noHost}
              </span>
              <input
                className="field__input"
                value={confirm}
                disabled={busy || !host}
                onChange={(event) => setConfirm(event.target.value)}
              />
            </label>
          </div>
        )}
        {hasLogin && !loginOpen && (
          <button
            type="button"
            className="btn btn-sm"
            disabled={busy}
            onClick={() => void forgetLogin()}
          >
            {T.login.forget}
          </button>
        )}
      </details>

      <div className="screenrec-chat">
        {messages.length > 0 && (
          <ul className="screenrec-chat__messages" aria-live="polite">
            {messages.map((message, index) => (
              <li key={index} className={`screenrec-chat__message is-${message.who}`}>
                <strong>{message.who === "me" ? T.chat.me : T.chat.ai}</strong>{" "}
                <span>{message.text}</span>
              </li>
            ))}
          </ul>
        )}
        <div className="screenrec-chat__compose">
          <textarea
            ref={chatBox}
            className="field__input"
            aria-label={T.chat.label}
            rows={2}
            value={chat}
            placeholder={T.chat.placeholder}
            disabled={busy}
            onChange={(event) => setChat(event.target.value)}
            onKeyDown={onChatKey}
          />
          {exploring ? (
            <button
              type="button"
              className="btn"
              onClick={() => {
                cancelExplore.current = true;
              }}
            >
              {T.chat.stop}
            </button>
          ) : (
            <button
              type="button"
              className="btn btn-primary"
              disabled={busy || noBrowser}
              onClick={() => void send()}
            >
              {T.chat.send}
            </button>
          )}
        </div>
        {status && (
          <div className="muted" role="status">
            {status}
          </div>
        )}
        {screenshot && (
          <figure className="screenrec-shot">
            <img src={screenshot} alt={T.explore.screenshot} />
            <figcaption className="muted">{T.explore.screenshot}</figcaption>
          </figure>
        )}
      </div>

      <StepList rows={rows} disabled={busy} onChange={setRows} />

      <div className="screenrec-record">
        <button
          ref={recordButton}
          type="button"
          className="btn btn-primary"
          disabled={busy || noBrowser || (real && !confirmed)}
          onClick={() => void record()}
        >
          {T.record.button}
        </button>
        {job && (
          <div className="screenrec-progress" role="status">
            <span>{job.message}</span> <span>{Math.round(job.pct)}%</span>
            <span className="screenrec-progress__bar">
              <span style={{ width: `${Math.max(3, Math.min(100, job.pct))}%` }} />
            </span>
            <button type="button" className="btn btn-sm" onClick={cancelJob}>
              {T.record.cancel}
            </button>
          </div>
        )}
      </div>

      {result && (
        <div className="screenrec-result">
          <video
            controls
            preload="metadata"
            src={assetUrl(result.video)}
            poster={result.poster ? assetUrl(result.poster) : undefined}
          />
          <div role="status">{T.record.done}</div>
          <div className="muted">
            {T.record.facts(
              result.width,
              result.height,
              result.fps,
              Math.round(result.duration * 10) / 10,
            )}
            {result.timeline.echoedWrites > 0 ? T.record.echoed(result.timeline.echoedWrites) : ""}
          </div>
        </div>
      )}
    </section>
  );
}
