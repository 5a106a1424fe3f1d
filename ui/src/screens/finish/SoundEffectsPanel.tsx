// The clip's sound-effect section: turn the clip's sounds off, set how many the AI adds, and go
// through every sound moment (hear it, swap it, take it out or bring it back). Sounds the pacing
// left out are listed apart so the creator sees why they are silent.
import { useState, type ReactNode } from "react";
import { DENSITIES, density, type Density } from "../../lib/sound";
import { thEdit } from "../../i18n/thEdit";
import { thFinish } from "../../i18n/thFinish";
import { Button, Pill, ToggleChip } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import { cueKindText, soundCues, type SoundCue } from "./panels/cues";
import { mergeFinish, setCutSound, skipSound, swapSound } from "../../flow/finishEdits";
import { ListenButton, SoundSwapDialog, soundName } from "./panels/sounds";
import { channelAudio, clockText, useClipFinish } from "./panels/useClipFinish";
import { useFinishEdits } from "./useFinishEdits";
import "./panels/panels.css";

const T = thFinish.sfx;
const S = thFinish.sounds;
const DENSITY_IDS = Object.keys(DENSITIES) as Density[];

export function SoundEffectsPanel({ project, channel, clip, ratio }: FinishPanelProps) {
  const view = useClipFinish(project, channel, clip, ratio);
  const update = useFinishEdits(project.id, clip.id).step;
  const audio = channelAudio(channel);
  const finish = clip.finish ?? {};
  const off = finish.sfxOff === true;
  const cues = soundCues(channel, clip, view.plan.soundRows, view.scenes);
  const active = cues.filter((c) => !c.skipped && !c.paced);
  const removed = cues.filter((c) => c.skipped);
  const paced = cues.filter((c) => !c.skipped && c.paced);
  const [swap, setSwap] = useState<SoundCue | null>(null);

  const own = finish.sfxDensity !== undefined;
  const level = density(own ? finish.sfxDensity : audio.sfxDensity);
  const channelLevel = density(audio.sfxDensity);
  const status = off ? T.off : active.length ? T.count(active.length) : T.none;

  const row = (cue: SoundCue, tail: ReactNode) => (
    <li key={cue.key} className={cue.skipped ? "finish-struck" : undefined}>
      <span className="finish-time">{clockText(cue.t)}</span>
      <ListenButton sound={cue.ref} gain={Math.min(1, cue.gain)} />
      <span>{soundName(cue.ref)}</span>
      <span className="finish-tip">
        {view.sceneName(cue.sceneId)} · {cueKindText(cue)}
      </span>
      {tail}
    </li>
  );

  return (
    <section className="finish-panel" aria-label={T.title}>
      <header className="finish-panel-head">
        <h3>{T.title}</h3>
        <Pill>{status}</Pill>
      </header>
      <p className="finish-tip">{T.tip}</p>
      <label className="finish-row">
        <input
          type="checkbox"
          checked={off}
          onChange={(e) =>
            update(
              (c) => mergeFinish(c, { sfxOff: e.currentTarget.checked ? true : undefined }),
              T.offEdit,
            )
          }
        />
        {T.offSwitch}
      </label>
      {!off && (
        <>
          <div className="finish-row" role="group" aria-label={T.density}>
            <span className="finish-label">{T.density}</span>
            {DENSITY_IDS.map((id) => (
              <ToggleChip
                key={id}
                pressed={level === id}
                title={thEdit.sound.densities[id].hint}
                onClick={() =>
                  update(
                    (c) => mergeFinish(c, { sfxDensity: id === channelLevel ? undefined : id }),
                    T.densityEdit,
                  )
                }
              >
                {thEdit.sound.densities[id].label}
              </ToggleChip>
            ))}
          </div>
          <p className="finish-tip">
            {thEdit.sound.densities[level].hint}
            {T.densityUse}
            {own ? T.densityOwn : T.densityChannel}
          </p>
          <ul className="finish-list" aria-label={T.list}>
            {active.map((cue) =>
              row(
                cue,
                <>
                  {(cue.kind === "placed" || cue.sceneId) && (
                    <Button size="sm" variant="ghost" onClick={() => setSwap(cue)}>
                      {T.swap}
                    </Button>
                  )}
                  {cue.kind === "whoosh" && cue.own && cue.sceneId && (
                    <Button
                      size="sm"
                      variant="ghost"
                      onClick={() =>
                        update((c) => setCutSound(c, cue.sceneId!, undefined), T.useChannel)
                      }
                    >
                      {T.useChannel}
                    </Button>
                  )}
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => update((c) => skipSound(c, cue.key, true), T.removeEdit)}
                  >
                    {T.remove}
                  </Button>
                </>,
              ),
            )}
          </ul>
          {removed.length > 0 && (
            <details>
              <summary>{T.removed(removed.length)}</summary>
              <ul className="finish-list">
                {removed.map((cue) =>
                  row(
                    cue,
                    <Button
                      size="sm"
                      variant="ghost"
                      onClick={() => update((c) => skipSound(c, cue.key, false), T.restoreEdit)}
                    >
                      {T.restore}
                    </Button>,
                  ),
                )}
              </ul>
            </details>
          )}
          {paced.length > 0 && (
            <details>
              <summary>{T.paced(paced.length)}</summary>
              <p className="finish-tip">{T.pacedTip}</p>
              <ul className="finish-list">{paced.map((cue) => row(cue, null))}</ul>
            </details>
          )}
        </>
      )}
      {swap && (
        <CueSwapDialog
          cue={swap}
          sceneName={view.sceneName}
          audio={audio}
          onClose={() => setSwap(null)}
          onApply={(ref) =>
            update((c) => swapSound(c, swap, ref, audio.sfxVolume, view.scenes), S.swap)
          }
        />
      )}
    </section>
  );
}

/** The swap dialog of one cue, shared with the transition section. */
export function CueSwapDialog(props: {
  cue: SoundCue;
  sceneName: (id: string | undefined) => string;
  audio: ReturnType<typeof channelAudio>;
  onClose: () => void;
  onApply: Parameters<typeof SoundSwapDialog>[0]["onApply"];
}) {
  const { cue } = props;
  const whoosh = cue.kind === "whoosh";
  return (
    <SoundSwapDialog
      open
      title={whoosh ? S.swapWhoosh : S.swap}
      description={S.swapNow(clockText(cue.t), props.sceneName(cue.sceneId), soundName(cue.ref))}
      {...(cue.kind !== "placed"
        ? {
            onlyHereTip: whoosh ? S.onlyHereWhoosh : S.onlyHereOther,
          }
        : {})}
      audio={props.audio}
      onClose={props.onClose}
      onApply={props.onApply}
    />
  );
}
