// The clip's sound-effect section: turn the clip's sounds off, set how many the AI adds, and go
// through every sound moment (hear it, swap it, take it out or bring it back). Sounds the pacing
// left out are listed apart so the creator sees why they are silent.
import { useState, type ReactNode } from "react";
import { DENSITIES, density, type Density } from "../../lib/sound";
import { thEdit } from "../../i18n/thEdit";
import { Button, Pill, ToggleChip } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import { cueKindText, soundCues, type SoundCue } from "./panels/cues";
import { mergeFinish, setCutSound, skipSound, swapSound } from "./panels/finishEdit";
import { ListenButton, SoundSwapDialog, soundName } from "./panels/sounds";
import { channelAudio, clockText, useClipFinish, useClipUpdate } from "./panels/useClipFinish";
import "./panels/panels.css";

const DENSITY_IDS = Object.keys(DENSITIES) as Density[];

export function SoundEffectsPanel({ project, channel, clip, ratio }: FinishPanelProps) {
  const view = useClipFinish(project, channel, clip, ratio);
  const update = useClipUpdate(project, clip);
  const audio = channelAudio(channel);
  const finish = (clip.finish ?? {}) as Record<string, unknown>;
  const off = finish.sfxOff === true;
  const cues = soundCues(channel, clip, view.plan.soundRows, view.scenes);
  const active = cues.filter((c) => !c.skipped && !c.paced);
  const removed = cues.filter((c) => c.skipped);
  const paced = cues.filter((c) => !c.skipped && c.paced);
  const [swap, setSwap] = useState<SoundCue | null>(null);

  const own = typeof finish.sfxDensity === "string";
  const level = density(own ? finish.sfxDensity : audio.sfxDensity);
  const channelLevel = density(audio.sfxDensity);
  const status = off ? "ปิดอยู่" : active.length ? `${active.length} จุด` : "ยังไม่มีเสียงประกอบ";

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
    <section className="finish-panel" aria-label="เสียงประกอบ (SFX)">
      <header className="finish-panel-head">
        <h3>เสียงประกอบ (SFX)</h3>
        <Pill>{status}</Pill>
      </header>
      <p className="finish-tip">
        เพิ่มในฉากได้ที่หน้า Storyboard · เสียงตอนเปลี่ยนฉาก / ป๊อปของทั้งช่องตั้งที่ สไตล์ของช่อง → เสียง
      </p>
      <label className="finish-row">
        <input
          type="checkbox"
          checked={off}
          onChange={(e) =>
            update(
              (c) => mergeFinish(c, { sfxOff: e.currentTarget.checked ? true : undefined }),
              "ปิดเสียงประกอบ",
            )
          }
        />
        ปิดเสียงประกอบทั้งคลิป
      </label>
      {!off && (
        <>
          <div className="finish-row" role="group" aria-label="ปริมาณ">
            <span className="finish-label">ปริมาณ</span>
            {DENSITY_IDS.map((id) => (
              <ToggleChip
                key={id}
                pressed={level === id}
                title={thEdit.sound.densities[id].hint}
                onClick={() =>
                  update(
                    (c) => mergeFinish(c, { sfxDensity: id === channelLevel ? undefined : id }),
                    "ปริมาณเสียงประกอบ",
                  )
                }
              >
                {thEdit.sound.densities[id].label}
              </ToggleChip>
            ))}
          </div>
          <p className="finish-tip">
            {thEdit.sound.densities[level].hint} · ใช้ตอนกด “ให้ AI ใส่เสียงให้” ที่ Storyboard{" "}
            {own ? "(ตั้งเฉพาะคลิปนี้)" : "(ตามค่าของช่อง)"}
          </p>
          <ul className="finish-list" aria-label="เสียงประกอบในคลิป">
            {active.map((cue) =>
              row(
                cue,
                <>
                  {(cue.kind === "placed" || cue.sceneId) && (
                    <Button size="sm" variant="ghost" onClick={() => setSwap(cue)}>
                      เปลี่ยนเสียง
                    </Button>
                  )}
                  {cue.kind === "whoosh" && cue.own && cue.sceneId && (
                    <Button
                      size="sm"
                      variant="ghost"
                      onClick={() =>
                        update((c) => setCutSound(c, cue.sceneId!, undefined), "ใช้เสียงของช่อง")
                      }
                    >
                      ใช้เสียงของช่อง
                    </Button>
                  )}
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => update((c) => skipSound(c, cue.key, true), "เอาเสียงออก")}
                  >
                    เอาออก
                  </Button>
                </>,
              ),
            )}
          </ul>
          {removed.length > 0 && (
            <details>
              <summary>เอาออกไปแล้ว {removed.length} จุด</summary>
              <ul className="finish-list">
                {removed.map((cue) =>
                  row(
                    cue,
                    <Button
                      size="sm"
                      variant="ghost"
                      onClick={() => update((c) => skipSound(c, cue.key, false), "เอาเสียงกลับ")}
                    >
                      เอากลับ
                    </Button>,
                  ),
                )}
              </ul>
            </details>
          )}
          {paced.length > 0 && (
            <details>
              <summary>เว้นไว้ {paced.length} จุด (ถี่เกินไป)</summary>
              <p className="finish-tip">
                เสียงที่ชิดกันเกินไปหรือเยอะเกินใน 10 วิ จะไม่เล่น ให้คลิปไม่รก · เสียงที่วางเองที่ Storyboard เล่นเสมอ
                · ปรับได้ที่ “ปริมาณ”
              </p>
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
            update((c) => swapSound(c, swap, ref, audio.sfxVolume, view.scenes), "เปลี่ยนเสียง")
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
      title={whoosh ? "เปลี่ยนเสียงตอนเปลี่ยนฉาก" : "เปลี่ยนเสียง"}
      description={`${clockText(cue.t)} · ${props.sceneName(cue.sceneId)} · ตอนนี้: ${soundName(cue.ref)}`}
      {...(cue.kind !== "placed"
        ? {
            onlyHereTip: whoosh
              ? "จุดเปลี่ยนฉากนี้จะใช้เสียงที่เลือก (จุดอื่นยังใช้เสียงของช่อง)"
              : "เสียงของช่องจุดนี้จะถูกแทนด้วยเสียงที่เลือก (เสียงจุดอื่นยังเหมือนเดิม)",
          }
        : {})}
      audio={props.audio}
      onClose={props.onClose}
      onApply={props.onApply}
    />
  );
}
