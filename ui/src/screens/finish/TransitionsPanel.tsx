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
import { Button, Pill } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import { soundCues, type SoundCue } from "./panels/cues";
import {
  mergeFinish,
  setCutSound,
  setCutTransition,
  skipSound,
  swapSound,
} from "./panels/finishEdit";
import { soundName } from "./panels/sounds";
import { suggestTransitions, type TransitionSuggestion } from "./panels/transitionsAi";
import { channelAudio, clockText, useClipFinish, useClipUpdate } from "./panels/useClipFinish";
import { CueSwapDialog } from "./SoundEffectsPanel";
import "./panels/panels.css";

const STYLES = ["off", "subtle", "energetic"] as const;
const kindLabel = (kind: TransitionKind | null) => (kind ? transitionText(kind).label : "ตัดตรง ๆ");

export function TransitionsPanel({ project, channel, clip, ratio, flash }: FinishPanelProps) {
  const view = useClipFinish(project, channel, clip, ratio);
  const update = useClipUpdate(project, clip);
  const audio = channelAudio(channel);
  const finish = (clip.finish ?? {}) as Record<string, unknown>;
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
      if (got.length === 0) setMessage("AI ดูแล้วใช้แบบตามสไตล์ได้เลย ไม่ต้องเปลี่ยน");
      else setIdeas(got.map((g) => ({ ...g, on: true })));
    } catch (error) {
      setMessage(errorText(error, "เรียก AI ไม่สำเร็จ ลองอีกครั้ง"));
    } finally {
      setBusy(false);
    }
  };

  const applyIdeas = () => {
    const chosen = (ideas ?? []).filter((i) => i.on);
    update((c) => {
      let next = c;
      for (const idea of chosen)
        next = setCutTransition(next, idea.sceneId, idea.kind, {
          fromAi: true,
          withSound: matchSound && cutSounds,
        });
      return next;
    }, "ใช้ทรานสิชันที่ AI เลือก");
    setIdeas(null);
    setMessage(`ใช้ทรานสิชันที่ AI เลือก ${chosen.length} จุดแล้ว เปลี่ยนทีละจุดได้`);
    flash(`ใช้ทรานสิชันที่ AI เลือก ${chosen.length} จุดแล้ว เปลี่ยนทีละจุดได้`);
  };

  return (
    <section className="finish-panel" aria-label="ทรานสิชันตอนเปลี่ยนฉาก">
      <header className="finish-panel-head">
        <h3>ทรานสิชันตอนเปลี่ยนฉาก</h3>
        <Pill tone={own ? "amber" : "plain"}>{own ? "เฉพาะคลิปนี้" : "ตามช่อง"}</Pill>
      </header>
      <div className="finish-row">
        <select
          aria-label="สไตล์ทรานสิชัน"
          value={own ? style : "channel"}
          onChange={(e) => {
            const value = e.currentTarget.value;
            update(
              (c) => mergeFinish(c, { transitions: value === "channel" ? undefined : value }),
              "สไตล์ทรานสิชัน",
            );
          }}
        >
          <option value="channel">ตามช่อง ({thEdit.motion.styles[channelStyle].label})</option>
          {STYLES.map((s) => (
            <option key={s} value={s}>
              {thEdit.motion.styles[s].label}
            </option>
          ))}
        </select>
        {style !== "off" && cuts.length > 0 && (
          <label className="finish-row">
            แบบ
            <select
              value={isTransitionKind(finish.transitionKind) ? finish.transitionKind : "mix"}
              onChange={(e) => {
                const value = e.currentTarget.value;
                update(
                  (c) => mergeFinish(c, { transitionKind: value === "mix" ? undefined : value }),
                  "แบบทรานสิชัน",
                );
              }}
            >
              <option value="mix">สลับตามสไตล์</option>
              {TRANSITION_KINDS.map((k) => (
                <option key={k} value={k}>
                  {transitionText(k).label}ทุกจุด
                </option>
              ))}
            </select>
          </label>
        )}
      </div>
      <p className="finish-tip" role="status">
        {cuts.length === 0
          ? "คลิปนี้มีฉากเดียว ไม่มีจุดเปลี่ยนฉาก"
          : withKind > 0
            ? `${withKind} จุด`
            : "ตัดตรง ๆ ทุกจุด"}
      </p>
      <ul className="finish-list" aria-label="จุดเปลี่ยนฉาก">
        {cuts.map((cut) => {
          const cue = cueOf(cut.sceneId);
          const chosen = (finish.transitionAt as Record<string, unknown> | undefined)?.[
            cut.sceneId
          ];
          return (
            <li key={cut.key}>
              <span className="finish-time">{clockText(cut.t)}</span>
              <span>เข้า{view.sceneName(cut.sceneId)}</span>
              <span>
                {kindLabel(cut.kind)}
                {cut.tooClose
                  ? " · ข้าม (ใกล้จุดก่อนหน้า)"
                  : cut.source === "ai"
                    ? " · AI เลือก"
                    : cut.source === "own"
                      ? " · แก้เอง"
                      : ""}
              </span>
              <select
                aria-label={`ทรานสิชันตอนเข้า${view.sceneName(cut.sceneId)}`}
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
                    "ทรานสิชัน",
                  );
                }}
              >
                <option value="">ตามสไตล์ ({kindLabel(cut.auto)})</option>
                {TRANSITION_KINDS.map((k) => (
                  <option key={k} value={k}>
                    {transitionText(k).label}
                  </option>
                ))}
                <option value="none">ไม่ใส่ (ตัดตรง ๆ)</option>
              </select>
              {cutSounds && cue && (
                <>
                  {cue.skipped ? (
                    <>
                      <span>ไม่มีเสียง</span>
                      <Button
                        size="sm"
                        variant="ghost"
                        onClick={() => update((c) => skipSound(c, cue.key, false), "ใส่เสียง")}
                      >
                        ใส่เสียง
                      </Button>
                    </>
                  ) : (
                    <>
                      <span>
                        เสียง: {soundName(cue.ref)}
                        {cue.own ? " (เฉพาะจุดนี้)" : ""}
                      </span>
                      <Button size="sm" variant="ghost" onClick={() => setSwap(cue)}>
                        เปลี่ยนเสียง
                      </Button>
                      {cue.own && (
                        <Button
                          size="sm"
                          variant="ghost"
                          onClick={() =>
                            update((c) => setCutSound(c, cut.sceneId, undefined), "ใช้เสียงของช่อง")
                          }
                        >
                          ใช้เสียงของช่อง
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
            {busy ? "AI กำลังดูจังหวะ…" : "ให้ AI เลือกทรานสิชัน"}
          </Button>
          <label className="finish-row" title="เลือก “ไม่ใส่” = จุดนั้นไม่มีเสียง">
            <input
              type="checkbox"
              checked={matchSound}
              onChange={(e) => setMatchSound(e.currentTarget.checked)}
            />
            ใส่เสียงให้ตรงกับภาพ
          </label>
        </div>
      )}
      {message && <p className="finish-panel-message">{message}</p>}
      {ideas && (
        <div className="finish-panel" aria-label="AI แนะนำ">
          <strong>AI แนะนำ</strong>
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
              ใช้ {idea.kind === "none" ? "ตัดตรง ๆ" : transitionText(idea.kind).label} ตอนเข้า
              {view.sceneName(idea.sceneId)}
            </label>
          ))}
          <div className="finish-row">
            <Button size="sm" variant="ghost" onClick={() => setIdeas(null)}>
              ยกเลิก
            </Button>
            <Button size="sm" variant="primary" onClick={applyIdeas}>
              ใส่ที่เลือก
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
            update((c) => swapSound(c, swap, ref, audio.sfxVolume, view.scenes), "เปลี่ยนเสียง")
          }
        />
      )}
    </section>
  );
}
