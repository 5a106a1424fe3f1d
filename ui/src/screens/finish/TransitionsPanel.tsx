// The clip's scene-change transitions: the style (the channel's or this clip's), one kind for
// every cut or the style's mix, a choice per cut with its sound, and an AI pass that proposes a
// transition per cut. Nothing in the clip changes until the creator applies what they ticked.
import { useState } from "react";
import { errorText } from "../../bridge/errors";
import { channelContext } from "../../lib/ai";
import {
  TRANSITION_KINDS,
  effectiveTransitionStyle,
  isTransitionKind,
  transitionStyle,
  transitionText,
  type TransitionKind,
} from "../../lib/motion";
import { thEdit } from "../../i18n/thEdit";
import { thFinish } from "../../i18n/thFinish";
import { Button, Pill } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import { soundCues, type SoundCue } from "./panels/cues";
import {
  mergeFinish,
  withAiTransitions,
  setCutSound,
  setCutTransition,
  skipSound,
  swapSound,
} from "../../flow/finishEdits";
import { soundName } from "./panels/sounds";
import { suggestTransitions, type TransitionSuggestion } from "./panels/transitionsAi";
import { channelAudio, clockText, useClipFinish } from "./panels/useClipFinish";
import { useFinishEdits } from "./useFinishEdits";
import { CueSwapDialog } from "./SoundEffectsPanel";
import "./panels/panels.css";

const T = thFinish.transitions;
const STYLES = ["off", "subtle", "energetic"] as const;
const kindLabel = (kind: TransitionKind | null) => (kind ? transitionText(kind).label : T.straight);

export function TransitionsPanel({ project, channel, clip, ratio, flash }: FinishPanelProps) {
  const view = useClipFinish(project, channel, clip, ratio);
  const update = useFinishEdits(project.id, clip.id).step;
  const audio = channelAudio(channel);
  const finish = clip.finish ?? {};
  const own = finish.transitions !== undefined;
  const style = effectiveTransitionStyle(channel.style.transitions, finish);
  const channelStyle = transitionStyle(channel.style.transitions);
  const cuts = view.cuts;
  const cutSounds = audio.sfxWhoosh && finish.sfxOff !== true && audio.sfxVolume > 0;
  const cues = soundCues(channel, clip, view.plan.soundRows, view.scenes);
  const cueOf = (sceneId: string) => cues.find((c) => c.key === `whoosh:${sceneId}`);
  const [matchSound, setMatchSound] = useState(true);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState("");
  const [ideas, setIdeas] = useState<(TransitionSuggestion & { on: boolean })[] | null>(null);
  const [swap, setSwap] = useState<SoundCue | null>(null);
  const withKind = cuts.filter((c) => c.kind).length;

  const askAi = async () => {
    setBusy(true);
    setMessage("");
    setIdeas(null);
    try {
      const got = await suggestTransitions({
        context: channelContext(channel, project, clip),
        scenes: view.scenes.map((s) => ({
          id: s.sceneId,
          beat: s.beat,
          text: view.sceneText(s.sceneId),
          lengthSec: s.outEnd - s.outStart,
        })),
        cuts: cuts.map((c) => c.sceneId),
        style,
        whoosh: audio.sfxWhoosh && finish.sfxOff !== true,
      });
      if (got.length === 0) setMessage(T.aiNone);
      else setIdeas(got.map((g) => ({ ...g, on: true })));
    } catch (error) {
      setMessage(errorText(error, T.aiFailed));
    } finally {
      setBusy(false);
    }
  };

  const applyIdeas = () => {
    const chosen = (ideas ?? []).filter((i) => i.on);
    update((c) => withAiTransitions(c, chosen, matchSound && cutSounds), T.aiEdit);
    setIdeas(null);
    setMessage(T.aiApplied(chosen.length));
    flash(T.aiApplied(chosen.length));
  };

  return (
    <section className="finish-panel" aria-label={T.title}>
      <header className="finish-panel-head">
        <h3>{T.title}</h3>
        <Pill tone={own ? "amber" : "plain"}>{own ? T.thisClip : T.byChannel}</Pill>
      </header>
      <div className="finish-row">
        <select
          aria-label={T.style}
          value={own ? style : "channel"}
          onChange={(e) => {
            const value = e.currentTarget.value;
            update(
              (c) => mergeFinish(c, { transitions: value === "channel" ? undefined : value }),
              T.styleEdit,
            );
          }}
        >
          <option value="channel">
            {T.byChannelStyle(thEdit.motion.styles[channelStyle].label)}
          </option>
          {STYLES.map((s) => (
            <option key={s} value={s}>
              {thEdit.motion.styles[s].label}
            </option>
          ))}
        </select>
        {style !== "off" && cuts.length > 0 && (
          <label className="finish-row">
            {T.kind}
            <select
              value={isTransitionKind(finish.transitionKind) ? finish.transitionKind : "mix"}
              onChange={(e) => {
                const value = e.currentTarget.value;
                update(
                  (c) => mergeFinish(c, { transitionKind: value === "mix" ? undefined : value }),
                  T.kindEdit,
                );
              }}
            >
              <option value="mix">{T.mix}</option>
              {TRANSITION_KINDS.map((k) => (
                <option key={k} value={k}>
                  {T.everyCut(transitionText(k).label)}
                </option>
              ))}
            </select>
          </label>
        )}
      </div>
      <p className="finish-tip" role="status">
        {cuts.length === 0 ? T.oneScene : withKind > 0 ? T.count(withKind) : T.allStraight}
      </p>
      <ul className="finish-list" aria-label={T.cuts}>
        {cuts.map((cut) => {
          const cue = cueOf(cut.sceneId);
          const chosen = finish.transitionAt?.[cut.sceneId];
          return (
            <li key={cut.key}>
              <span className="finish-time">{clockText(cut.t)}</span>
              <span>{T.into(view.sceneName(cut.sceneId))}</span>
              <span>
                {kindLabel(cut.kind)}
                {cut.tooClose
                  ? T.tooClose
                  : cut.source === "ai"
                    ? T.byAi
                    : cut.source === "own"
                      ? T.own
                      : ""}
              </span>
              <select
                aria-label={T.cutChoice(view.sceneName(cut.sceneId))}
                value={chosen === "none" || isTransitionKind(chosen) ? chosen : ""}
                onChange={(e) => {
                  const value = e.currentTarget.value;
                  update(
                    (c) =>
                      setCutTransition(
                        c,
                        cut.sceneId,
                        value === "" ? undefined : (value as TransitionKind | "none"),
                      ),
                    T.edit,
                  );
                }}
              >
                <option value="">{T.byStyle(kindLabel(cut.auto))}</option>
                {TRANSITION_KINDS.map((k) => (
                  <option key={k} value={k}>
                    {transitionText(k).label}
                  </option>
                ))}
                <option value="none">{T.noneChoice}</option>
              </select>
              {cutSounds && cue && (
                <>
                  {cue.skipped ? (
                    <>
                      <span>{T.noSound}</span>
                      <Button
                        size="sm"
                        variant="ghost"
                        onClick={() => update((c) => skipSound(c, cue.key, false), T.addSound)}
                      >
                        {T.addSound}
                      </Button>
                    </>
                  ) : (
                    <>
                      <span>
                        {T.sound(soundName(cue.ref))}
                        {cue.own ? T.soundHere : ""}
                      </span>
                      <Button size="sm" variant="ghost" onClick={() => setSwap(cue)}>
                        {thFinish.sounds.swap}
                      </Button>
                      {cue.own && (
                        <Button
                          size="sm"
                          variant="ghost"
                          onClick={() =>
                            update(
                              (c) => setCutSound(c, cut.sceneId, undefined),
                              thFinish.sfx.useChannel,
                            )
                          }
                        >
                          {thFinish.sfx.useChannel}
                        </Button>
                      )}
                    </>
                  )}
                </>
              )}
            </li>
          );
        })}
      </ul>
      {cuts.length > 0 && (
        <div className="finish-row">
          <Button size="sm" disabled={busy} onClick={askAi}>
            {busy ? T.asking : T.askAi}
          </Button>
          <label className="finish-row" title={T.matchSoundTip}>
            <input
              type="checkbox"
              checked={matchSound}
              onChange={(e) => setMatchSound(e.currentTarget.checked)}
            />
            {T.matchSound}
          </label>
        </div>
      )}
      {message && <p className="finish-panel-message">{message}</p>}
      {ideas && (
        <div className="finish-panel" aria-label={T.aiBox}>
          <strong>{T.aiBox}</strong>
          {ideas.map((idea, i) => (
            <label key={idea.sceneId} className="finish-row" title={idea.reason}>
              <input
                type="checkbox"
                checked={idea.on}
                onChange={(e) => {
                  const on = e.currentTarget.checked;
                  setIdeas((list) => list!.map((x, j) => (j === i ? { ...x, on } : x)));
                }}
              />
              {T.aiPick(
                idea.kind === "none" ? T.straight : transitionText(idea.kind).label,
                view.sceneName(idea.sceneId),
              )}
            </label>
          ))}
          <div className="finish-row">
            <Button size="sm" variant="ghost" onClick={() => setIdeas(null)}>
              {T.cancel}
            </Button>
            <Button size="sm" variant="primary" onClick={applyIdeas}>
              {T.applyChosen}
            </Button>
          </div>
        </div>
      )}
      {swap && (
        <CueSwapDialog
          cue={swap}
          sceneName={view.sceneName}
          audio={audio}
          onClose={() => setSwap(null)}
          onApply={(ref) =>
            update(
              (c) => swapSound(c, swap, ref, audio.sfxVolume, view.scenes),
              thFinish.sounds.swap,
            )
          }
        />
      )}
    </section>
  );
}
