// "โคลนเสียงของคุณ": the user reads a short script aloud in one to three minutes of takes, each
// checked for level, names the voice, confirms it is theirs, and the takes go to ElevenLabs
// through the back end for an instant clone.
import clsx from "clsx";
import { Mic, Square, Trash2 } from "lucide-react";
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { isErrorRecord, voiceClone, type Voice } from "../../bridge";
import { useAccount } from "../../lib/account";
import { track } from "../../lib/analytics";
import { AUDIO_PREVIEW_EVENT, voiceErrorText } from "../../lib/dub/voices";
import { thVoice } from "../../i18n/thVoice";
import { Button, OverlayPanel } from "../../ui";
import {
  blobBase64,
  browserCaptureEnv,
  type CaptureEnv,
  CloneRecorder,
  type Take,
} from "./recorder";
import { canGoOn, lengthVerdict, MAX_TOTAL_SEC, METER_HOT, minSec, proposedName } from "./takes";
import { VoicePreviewButton } from "./VoicePreviewButton";
import "./voice.css";
import { limitField } from "../../lib/thai/graphemes";

const T = thVoice.clone;
const NAME_LIMIT = 60;

export interface CloneVoiceDialogProps {
  open: boolean;
  onClose: () => void;
  /** The new voice, once ElevenLabs has made it. */
  onCloned?: (voice: Voice) => void;
  /** The voice to use ("ใช้เป็นเสียงของช่อง"); the dialog closes after it. */
  onUse?: (voice: Voice) => void;
  /** The microphone and recorder; the page's own by default. */
  env?: CaptureEnv;
}

export function CloneVoiceDialog({ open, onClose, ...rest }: CloneVoiceDialogProps) {
  return (
    <OverlayPanel open={open} onClose={onClose} variant="modal" width={640} title={T.title}>
      <CloneSteps onClose={onClose} {...rest} />
    </OverlayPanel>
  );
}

type Step = "record" | "name" | "done";

// Drawn only while the dialog is open: every opening starts with no takes, result or error, and
// closing releases the microphone.
function CloneSteps({ onClose, onCloned, onUse, env }: Omit<CloneVoiceDialogProps, "open">) {
  const recorder = useMemo(() => new CloneRecorder(env ?? browserCaptureEnv()), [env]);
  const state = useSyncExternalStore(recorder.subscribe, recorder.getSnapshot);
  const account = useAccount();
  const [step, setStep] = useState<Step>("record");
  const [name, setName] = useState(() => proposedName(account?.status?.name, T.nameOf, T.myVoice));
  const [consent, setConsent] = useState(false);
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [voice, setVoice] = useState<Voice | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    void recorder.open();
    return () => {
      mounted.current = false;
      recorder.close();
    };
  }, [recorder]);

  const takesSec = state.takes.reduce((sum, take) => sum + take.sec, 0);
  const total = takesSec + state.elapsedSec;

  const create = async () => {
    if (creating || !consent || !name.trim()) return;
    track("voice_clone_start");
    setCreating(true);
    setError(null);
    try {
      const samples = await Promise.all(
        state.takes.map(async (take) => ({
          audioBase64: await blobBase64(take.blob),
          ext: take.ext,
        })),
      );
      const made = await voiceClone(name.trim(), samples);
      track("voice_clone_success");
      if (!mounted.current) return;
      setVoice(made);
      setStep("done");
      onCloned?.(made);
    } catch (failure) {
      track("voice_clone_fail", { error_code: isErrorRecord(failure) ? failure.code : "unknown" });
      if (mounted.current) setError(voiceErrorText(failure));
    } finally {
      if (mounted.current) setCreating(false);
    }
  };

  if (step === "done" && voice) {
    return (
      <div className="vc-done">
        <p className="vc-done__title" role="status">
          {T.created(voice.name)}
        </p>
        <div className="vc-row">
          <span>{T.listenSample}</span>
          <VoicePreviewButton voiceId={voice.id} provider="elevenlabs" label={voice.name} />
        </div>
        <div className="vc-actions">
          <Button
            variant="primary"
            onClick={() => {
              onUse?.(voice);
              onClose();
            }}
          >
            {T.use}
          </Button>
        </div>
      </div>
    );
  }

  if (step === "name") {
    const ready = consent && name.trim() !== "" && !creating;
    return (
      <div className="vc-name">
        <label className="field">
          <span className="field__label">{T.name}</span>
          <input
            className="field__input"
            value={name}
            onChange={(event) => setName(limitField(name, event.target, NAME_LIMIT))}
          />
        </label>
        <label className="vc-consent">
          <input
            type="checkbox"
            checked={consent}
            onChange={(event) => setConsent(event.target.checked)}
          />{" "}
          {T.consent}
        </label>
        <p className="vc-send">{T.send(state.takes.length, minSec(takesSec))}</p>
        <p className="vc-tip">{T.sendTip}</p>
        {error ? (
          <p role="alert" className="form-error">
            {error}
          </p>
        ) : null}
        <div className="vc-actions">
          <Button disabled={creating} onClick={() => setStep("record")}>
            {T.back}
          </Button>
          <Button variant="primary" disabled={!ready} onClick={() => void create()}>
            {creating ? T.creating : T.create}
          </Button>
        </div>
      </div>
    );
  }

  const full = takesSec >= MAX_TOTAL_SEC;
  const verdict = lengthVerdict(takesSec);
  return (
    <div className="vc-record">
      {state.micError ? (
        <p role="alert" className="form-error">
          {state.micError}
        </p>
      ) : null}
      <div className="vc-row">
        <label className="field vc-device">
          <span className="field__label">{T.microphone}</span>
          <select
            className="field__input"
            value={state.deviceId}
            disabled={state.recording}
            onChange={(event) => void recorder.selectDevice(event.target.value)}
          >
            <option value="">{T.defaultDevice}</option>
            {state.devices.map((device) => (
              <option key={device.id} value={device.id}>
                {device.label}
              </option>
            ))}
          </select>
        </label>
        <LevelMeter recorder={recorder} live={!state.micError} />
      </div>

      <section className="vc-script" aria-label={T.readAloud}>
        <h3 className="vc-script__title">{T.readAloud}</h3>
        <p className="vc-tip">{T.readTip}</p>
        {T.script.map((line) => (
          <p key={line}>{line}</p>
        ))}
      </section>

      <div className="vc-row">
        {state.recording ? (
          <Button variant="danger" onClick={() => recorder.stop()}>
            <Square size={14} aria-hidden="true" />
            {T.stop(minSec(state.elapsedSec))}
          </Button>
        ) : (
          <Button
            variant="primary"
            icon={<Mic size={16} aria-hidden="true" />}
            disabled={!state.micOpen || full || state.processing}
            onClick={() => recorder.start()}
          >
            {state.takes.length > 0 ? T.nextTake : T.start}
          </Button>
        )}
        <span className="vc-counter">{T.counter(minSec(total))}</span>
        {!state.recording && state.takes.length > 0 ? (
          <span className={clsx("vc-verdict", verdict !== "ok" && "form-error")}>
            {T.verdicts[verdict]}
          </span>
        ) : null}
      </div>
      {state.recorderError ? (
        <p role="alert" className="form-error">
          {state.recorderError}
        </p>
      ) : null}

      {state.takes.length > 0 ? (
        <ul className="vc-takes">
          {state.takes.map((take) => (
            <TakeRow key={take.n} take={take} onRemove={() => recorder.removeTake(take.n)} />
          ))}
        </ul>
      ) : null}

      <div className="vc-actions">
        <Button
          variant="primary"
          disabled={!canGoOn(takesSec, state.recording || state.processing)}
          onClick={() => setStep("name")}
        >
          {T.next}
        </Button>
      </div>
    </div>
  );
}

function TakeRow({ take, onRemove }: { take: Take; onRemove: () => void }) {
  return (
    <li className="vc-take" data-take={take.n}>
      <span className="vc-take__title">{T.take(take.n)}</span>
      <span className="vc-take__length">{minSec(take.sec)}</span>
      <audio
        controls
        preload="metadata"
        src={take.url}
        aria-label={T.listen(take.n)}
        onPlay={(event) => pauseOtherAudio(event.currentTarget)}
      />
      {take.issues.length > 0 ? (
        <span className="vc-take__issues form-error">
          {take.issues.map((issue) => T.issues[issue]).join(" · ")}
        </span>
      ) : null}
      <button
        type="button"
        className="btn btn-ghost btn-sm"
        aria-label={T.deleteTake(take.n)}
        title={T.deleteTake(take.n)}
        onClick={onRemove}
      >
        <Trash2 size={16} aria-hidden="true" />
      </button>
    </li>
  );
}

/** Listening to a take silences the page's other players and previews. */
function pauseOtherAudio(playing: HTMLMediaElement): void {
  window.dispatchEvent(new CustomEvent(AUDIO_PREVIEW_EVENT, { detail: playing }));
  for (const media of document.querySelectorAll<HTMLMediaElement>("audio, video")) {
    if (media !== playing && !media.paused) media.pause();
  }
}

/** The input's peak level, redrawn every frame without redrawing the dialog. */
function LevelMeter({ recorder, live }: { recorder: CloneRecorder; live: boolean }) {
  const bar = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!live || typeof requestAnimationFrame !== "function") return;
    let frame = 0;
    const draw = () => {
      const level = recorder.level();
      const element = bar.current;
      if (element) {
        element.style.width = `${level}%`;
        element.parentElement?.setAttribute("aria-valuenow", String(Math.round(level)));
        element.classList.toggle("is-hot", level > METER_HOT);
      }
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [recorder, live]);
  return (
    <div
      className="vc-meter"
      role="meter"
      aria-label={T.level}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={0}
    >
      <div ref={bar} className="vc-meter__bar" />
    </div>
  );
}
