// Voice effects of a clip: each spoken line can get an effect (on the whole line or some of its
// words), auditioned through the back end's effect preview before it is kept; the AI can propose
// a few, which the creator confirms. The clip's length never changes.
import { useEffect, useRef, useState } from "react";
import { assetUrl } from "../../bridge/assets";
import { errorText } from "../../bridge/errors";
import { mediaVoiceFxPreview } from "../../bridge/media";
import { channelContext } from "../../lib/ai/context";
import { clipVoiceFx, type ClipVoiceFx, VOICE_EFFECTS, type VoiceEffect } from "../../lib/popups";
import { thEdit } from "../../i18n/thEdit";
import { useStore } from "../../store";
import { Button, Pill } from "../../ui";
import {
  clearLineEffect,
  clockText,
  effectsBadge,
  effectWords,
  lineEffect,
  lineFile,
  listenExcerpt,
  partText,
  pressWord,
  respanLineEffect,
  setLineEffect,
  storedVoiceFx,
  suggestVoiceFx,
  type FxSuggestion,
  type SpokenLine,
  type WordPick,
} from "./finishRules";
import type { FinishPanelProps } from "./panelProps";
import { useFinishEdits } from "./useFinishEdits";
import { withVoiceFx } from "../../flow/finishEdits";
import { thFinish as T } from "../../i18n/thFinish";

const label = (effect: VoiceEffect) => thEdit.popups.voiceFx[effect].label;

/** One audition at a time; stops when the section goes. */
function useAudition(flash: (text: string) => void) {
  const audio = useRef<HTMLAudioElement | null>(null);
  const stopTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [playing, setPlaying] = useState<string | null>(null);
  const stop = () => {
    clearTimeout(stopTimer.current);
    audio.current?.pause();
    audio.current = null;
    setPlaying(null);
  };
  useEffect(() => stop, []);
  const play = async (
    key: string,
    file: string | null,
    excerpt: { start: number; duration: number },
    effect: VoiceEffect | null,
  ) => {
    if (playing === key) {
      stop();
      return;
    }
    stop();
    if (!file) {
      flash(T.noFile);
      return;
    }
    setPlaying(key);
    try {
      const path = effect
        ? await mediaVoiceFxPreview(file, excerpt.start, excerpt.duration, effect)
        : file;
      const element = new Audio(assetUrl(path));
      audio.current = element;
      element.onended = () => audio.current === element && stop();
      if (!effect) element.currentTime = excerpt.start;
      await element.play();
      if (!effect) stopTimer.current = setTimeout(stop, excerpt.duration * 1000);
    } catch (error) {
      stop();
      flash(errorText(error, T.listenFailed));
    }
  };
  return { playing, play };
}

export function VoiceFxSection(
  props: FinishPanelProps & { lines: readonly SpokenLine[]; voiceover: boolean },
) {
  const { project, channel, clip, lines, flash } = props;
  const edit = useFinishEdits(project.id, clip.id).change;
  const { projectDir } = useStore();
  const [dir, setDir] = useState<string | null>(null);
  const [open, setOpen] = useState<string | null>(null);
  const [pick, setPick] = useState<WordPick | null>(null);
  const [asking, setAsking] = useState(false);
  const [suggested, setSuggested] = useState<(FxSuggestion & { on: boolean })[] | null>(null);
  const audition = useAudition(flash);
  const entries = clipVoiceFx(clip.voiceFx);

  useEffect(() => {
    let live = true;
    void projectDir(project.id).then(
      (found) => live && setDir(found),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [project.id, projectDir]);

  const save = (next: ClipVoiceFx[]) => edit((c) => withVoiceFx(c, storedVoiceFx(next)));
  const fileOf = (line: SpokenLine) =>
    lineFile(line, (source) => project.footage.find((f) => f.id === source)?.media?.path, dir);
  const listen = (key: string, line: SpokenLine, effect: VoiceEffect | null, p: WordPick | null) =>
    void audition.play(key, fileOf(line), listenExcerpt(line, p), effect);

  const askAi = async () => {
    setAsking(true);
    try {
      const kept = await suggestVoiceFx(
        lines,
        (sceneId) => clip.scenes.find((s) => s.id === sceneId)?.kind ?? "",
        channelContext(channel, project, clip),
      );
      if (kept.length === 0) {
        setSuggested(null);
        flash(T.aiNone);
      } else setSuggested(kept.map((s) => ({ ...s, on: true })));
    } catch (error) {
      flash(errorText(error, T.aiFailed));
    } finally {
      setAsking(false);
    }
  };

  const applyChosen = () => {
    const chosen = (suggested ?? []).filter((s) => s.on);
    let next = entries;
    for (const s of chosen) {
      const whole = s.line.words?.length ? { from: 0, to: s.line.words.length - 1 } : null;
      next = setLineEffect(next, s.line, s.effect, whole, { ai: true });
    }
    save(next);
    setSuggested(null);
    flash(T.applied(chosen.length));
  };

  if (lines.length === 0) {
    return (
      <div className="finish-voicefx">
        <h3>{T.fxTitle}</h3>
        <p className="muted">{props.voiceover ? T.noVoice : T.noSpeech}</p>
      </div>
    );
  }

  const badge = effectsBadge(entries);
  return (
    <div className="finish-voicefx">
      <h3>
        {T.fxTitle} {badge && <Pill tone="purple">{badge}</Pill>}
      </h3>
      <p className="muted finish-tip">{T.fxTip}</p>
      <div className="finish-row">
        <Button size="sm" disabled={asking} onClick={() => void askAi()}>
          {asking ? T.aiListening : T.askAi}
        </Button>
        {entries.length > 0 && (
          <Button size="sm" onClick={() => save([])}>
            {T.clearAll}
          </Button>
        )}
      </div>
      {suggested && (
        <div className="finish-ai card" role="group" aria-label={T.aiBox}>
          <strong>{T.aiBox}</strong>
          {suggested.map((s, i) => (
            <div key={s.line.key} className="finish-row">
              <label>
                <input
                  type="checkbox"
                  checked={s.on}
                  onChange={(e) =>
                    setSuggested((list) =>
                      (list ?? []).map((x, k) => (k === i ? { ...x, on: e.target.checked } : x)),
                    )
                  }
                />{" "}
                {T.aiPick(label(s.effect), s.line.text)}
              </label>
              <span className="muted">{s.reason}</span>
              <Button
                size="sm"
                aria-pressed={audition.playing === `ai:${s.line.key}`}
                onClick={() => listen(`ai:${s.line.key}`, s.line, s.effect, null)}
              >
                {audition.playing === `ai:${s.line.key}` ? T.stop : T.listen}
              </Button>
            </div>
          ))}
          <div className="finish-row">
            <Button size="sm" onClick={() => setSuggested(null)}>
              {T.cancel}
            </Button>
            <Button size="sm" variant="primary" onClick={applyChosen}>
              {T.applyChosen}
            </Button>
          </div>
        </div>
      )}
      <ol className="finish-lines">
        {lines.map((line) => {
          const current = lineEffect(entries, line);
          const part = partText(current, line);
          const isOpen = open === line.key;
          const covered = effectWords(current, line);
          const shownPick =
            isOpen && pick
              ? pick
              : covered.length > 0
                ? { from: covered[0]!, to: covered[covered.length - 1]! }
                : null;
          return (
            <li key={line.key} className="finish-line">
              <span className="muted">{clockText(line.start)}</span> <span>{line.text}</span>
              {part && <span className="muted"> {part}</span>}{" "}
              <button
                type="button"
                className={`chip${current ? " is-current" : ""}`}
                aria-expanded={isOpen}
                onClick={() => {
                  setOpen(isOpen ? null : line.key);
                  setPick(null);
                }}
              >
                {current ? label(current.effect) + (current.ai ? T.aiMark : "") : T.addFx}
              </button>
              {isOpen && (
                <div className="finish-chooser">
                  <div className="finish-chips">
                    {VOICE_EFFECTS.map((effect) => (
                      <span key={effect} className="finish-chip-pair">
                        <button
                          type="button"
                          className={`chip${current?.effect === effect ? " is-current" : ""}`}
                          aria-pressed={current?.effect === effect}
                          title={thEdit.popups.voiceFx[effect].hint}
                          onClick={() => save(setLineEffect(entries, line, effect, pick))}
                        >
                          {label(effect)}
                        </button>
                        <button
                          type="button"
                          className="chip"
                          aria-label={`${T.listen} ${label(effect)}`}
                          aria-pressed={audition.playing === `${line.key}:${effect}`}
                          onClick={() => listen(`${line.key}:${effect}`, line, effect, shownPick)}
                        >
                          {audition.playing === `${line.key}:${effect}` ? "■" : "▶"}
                        </button>
                      </span>
                    ))}
                    {current && (
                      <button
                        type="button"
                        className="chip"
                        onClick={() => save(clearLineEffect(entries, line))}
                      >
                        {T.noFx}
                      </button>
                    )}
                  </div>
                  {line.words && line.words.length > 1 && (
                    <div className="finish-words" role="group" aria-label={T.someWords}>
                      <span className="muted">{T.someWords}</span>
                      {line.words.map((word, i) => {
                        const selected = !!shownPick && i >= shownPick.from && i <= shownPick.to;
                        return (
                          <button
                            key={`${word.start}`}
                            type="button"
                            className={`chip${selected ? " is-current" : ""}`}
                            aria-pressed={selected}
                            onClick={() => {
                              const next = pressWord(isOpen ? pick : null, i);
                              setPick(next);
                              if (current) save(respanLineEffect(entries, line, next));
                            }}
                          >
                            {word.text}
                          </button>
                        );
                      })}
                    </div>
                  )}
                </div>
              )}
            </li>
          );
        })}
      </ol>
    </div>
  );
}
