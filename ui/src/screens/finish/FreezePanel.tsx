// The clip's freeze frames: the picture stops for about a second after a punchline while the
// voice goes on. The section switches them on for the clip, edits each one (callout, hold, arrow),
// adds one at a chosen time and lets the AI propose moments the creator then ticks.
import { useState } from "react";
import { errorText } from "../../bridge/errors";
import { channelContext, type JsonTaskMeta } from "../../lib/ai";
import {
  clipFreezes,
  freezePlan,
  freezeSettings,
  newFreeze,
  type ClipFreeze,
} from "../../lib/popups";
import { thFinish } from "../../i18n/thFinish";
import { Button, Pill } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import {
  editFreeze,
  setFreezeSwitch,
  withFreezesAdded,
  withoutFreeze,
} from "../../flow/finishEdits";
import { ARROWS, HOLDS, arrowChoice } from "./panels/freeze";
import {
  MAX_FREEZES,
  appendFreezes,
  cleanCallout,
  suggestFreezes,
  type FreezeSuggestion,
} from "./panels/popupAi";
import { clockText, useClipFinish } from "./panels/useClipFinish";
import { useFinishEdits } from "./useFinishEdits";
import { useAiFacts } from "../shared/aiFacts";
import { chargeNote, withNote } from "../shared/cost";
import "./panels/panels.css";
import { limitField } from "../../lib/thai/graphemes";

// What each callout field showed after its last edit: the field is not controlled, and an edit
// past the limit is measured against the text before it.
const shownBefore = new WeakMap<HTMLInputElement, string>();

const T = thFinish.freeze;

export function FreezePanel(props: FinishPanelProps) {
  const { project, channel, clip, ratio, flash, pickPreviewPoint, seekPreview } = props;
  const playhead = props.playhead ?? 0;
  const view = useClipFinish(project, channel, clip, ratio);
  const update = useFinishEdits(project.id, clip.id).step;
  const ai = useAiFacts();
  const finish = clip.finish ?? {};
  const own = finish.freeze !== undefined;
  const on = freezeSettings(channel.style.freeze, finish.freeze).on;
  const freezes = clipFreezes(clip.freezes);
  const planned = freezePlan(freezes, view.scenes, view.totalSec);
  const placed = planned.filter((p) => !p.skip).length;
  const [busy, setBusy] = useState(false);
  const [ideas, setIdeas] = useState<(FreezeSuggestion & { on: boolean })[] | null>(null);

  const status = freezes.length === 0 ? T.none : on ? T.count(placed) : T.offWith(freezes.length);

  // A freeze needs a second of picture after it: the playhead is kept a second before the end.
  const addAt = Math.min(Math.max(0, playhead), Math.max(0, view.totalSec - 1));
  const full = freezes.length >= MAX_FREEZES;

  const askAi = async () => {
    setBusy(true);
    setIdeas(null);
    try {
      let used: JsonTaskMeta | undefined;
      const got = await suggestFreezes(
        {
          context: channelContext(channel, project, clip),
          scenes: view.scenes.map((s) => ({
            id: s.sceneId,
            beat: s.beat,
            start: s.outStart,
            end: s.outEnd,
          })),
          words: view.words,
          totalSec: view.totalSec,
        },
        { onUsage: (meta) => (used = meta) },
      );
      if (got.length === 0) flash(withNote(T.aiNone, chargeNote(ai, used)));
      else setIdeas(got.map((g) => ({ ...g, on: true })));
    } catch (error) {
      flash(errorText(error));
    } finally {
      setBusy(false);
    }
  };

  const applyIdeas = () => {
    const chosen = (ideas ?? []).filter((i) => i.on);
    setIdeas(null);
    if (chosen.length === 0) return flash(T.noneChosen);
    update(
      (c) =>
        withFreezesAdded(c, channel, appendFreezes(clipFreezes(c.freezes), chosen, view.scenes)),
      T.aiEdit,
    );
    flash(T.aiApplied(chosen.length));
  };

  const edit = (id: string, patch: Partial<ClipFreeze>, label: string = T.editOne, key?: string) =>
    update((c) => editFreeze(c, id, patch), label, key);

  return (
    <section className="finish-panel" aria-label={T.title}>
      <header className="finish-panel-head">
        <h3>{T.title}</h3>
        <Pill tone={own ? "amber" : "plain"}>{own ? T.thisClip : T.byChannel}</Pill>
      </header>
      <p className="finish-tip">{T.tip}</p>
      <label className="finish-row">
        <input
          type="checkbox"
          checked={on}
          onChange={(e) => {
            const value = e.currentTarget.checked;
            update((c) => setFreezeSwitch(c, channel, value), T.edit);
          }}
        />
        {T.on}
      </label>
      <p className="finish-tip" role="status">
        {status}
      </p>
      <ul className="finish-list" aria-label={T.list}>
        {planned.map(({ freeze: f, at: t, skip }) => (
          <li key={f.id}>
            <span className="finish-time">{t === undefined ? T.lostTime : clockText(t)}</span>
            <input
              aria-label={T.callout}
              placeholder={T.calloutPlaceholder}
              defaultValue={f.text ?? ""}
              onChange={(e) => {
                const input = e.currentTarget;
                const kept = limitField(shownBefore.get(input) ?? f.text ?? "", input, 24);
                shownBefore.set(input, kept);
              }}
              onBlur={(e) => {
                const text = cleanCallout(e.currentTarget.value);
                if (text !== f.text) edit(f.id, { text }, T.calloutEdit);
              }}
            />
            <span className="finish-tip">
              {view.sceneName(f.sceneId)}
              {f.ai ? T.byAi : ""}
              {skip === "lost" ? T.lost : ""}
              {skip === "overlap" ? T.overlap : ""}
            </span>
            <select
              aria-label={T.hold}
              value={String(HOLDS.includes(f.durationSec) ? f.durationSec : 1)}
              onChange={(e) => edit(f.id, { durationSec: Number(e.currentTarget.value) })}
            >
              {HOLDS.map((h) => (
                <option key={h} value={String(h)}>
                  {T.holdSec(h)}
                </option>
              ))}
            </select>
            <select
              aria-label={T.arrow}
              value={arrowChoice(f.arrow)}
              onChange={(e) => {
                const choice = ARROWS.find((a) => a.id === e.currentTarget.value);
                if (choice) edit(f.id, { arrow: choice.point ? { ...choice.point } : undefined });
              }}
            >
              {ARROWS.map((a) => (
                <option key={a.id} value={a.id}>
                  {a.label}
                </option>
              ))}
              {arrowChoice(f.arrow) === "own" && <option value="own">{T.ownPoint}</option>}
            </select>
            {pickPreviewPoint && (
              <Button
                size="sm"
                variant="ghost"
                title={T.pickPoint}
                aria-label={T.pickPoint}
                onClick={async () => {
                  const point = await pickPreviewPoint();
                  if (point)
                    edit(f.id, {
                      arrow: {
                        x: Math.min(1, Math.max(0, point.x)),
                        y: Math.min(1, Math.max(0, point.y)),
                      },
                    });
                }}
              >
                ⌖
              </Button>
            )}
            {t !== undefined && seekPreview && (
              <Button
                size="sm"
                variant="ghost"
                aria-label={T.playHere}
                onClick={() => seekPreview(Math.max(0, t - 0.6))}
              >
                ▶
              </Button>
            )}
            <Button
              size="sm"
              variant="ghost"
              onClick={() => update((c) => withoutFreeze(c, f.id), T.removeEdit)}
            >
              {T.remove}
            </Button>
          </li>
        ))}
      </ul>
      <div className="finish-row">
        <Button
          size="sm"
          disabled={busy || view.scenes.length === 0 || view.words.length === 0}
          onClick={askAi}
        >
          {busy ? T.asking : T.askAi}
        </Button>
        <Button
          size="sm"
          disabled={view.scenes.length === 0 || full}
          title={full ? T.full : T.atPlayhead}
          onClick={() =>
            update((c) => {
              const made = newFreeze(view.scenes, addAt);
              return made ? withFreezesAdded(c, channel, [...clipFreezes(c.freezes), made]) : c;
            }, T.addEdit)
          }
        >
          {T.addAt(clockText(addAt))}
        </Button>
      </div>
      {ideas && (
        <div className="finish-panel" aria-label={T.aiBox}>
          <strong>{T.aiBox}</strong>
          {ideas.map((idea, i) => (
            <label key={`${idea.at}`} className="finish-row">
              <input
                type="checkbox"
                checked={idea.on}
                onChange={(e) => {
                  const value = e.currentTarget.checked;
                  setIdeas((list) => list!.map((x, j) => (j === i ? { ...x, on: value } : x)));
                }}
              />
              {T.aiPick(clockText(idea.at), idea.after)}
              {idea.text ? ` · ${idea.text}` : ""}
              {idea.arrow ? T.withArrow : ""}
              <span className="finish-tip">{idea.reason}</span>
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
    </section>
  );
}
