// The clip's keyword pop-ups: big words that pop up when they are said. The section sets the
// clip's own pop-up settings over the channel's, lists every timed keyword with its look, emoji
// and sound, adds keywords by hand and lets the AI pick them.
import { useMemo, useState } from "react";
import { resolveFont } from "../../lib/fonts";
import { errorText } from "../../bridge/errors";
import { channelContext, type JsonTaskMeta } from "../../lib/ai";
import {
  FREQUENCIES,
  addKeyword,
  lookText,
  popupSettings,
  removeKeyword,
  updateKeyword,
  type PopupFrequency,
  type PopupKeyword,
  type PopupLook,
  type PopupPlace,
} from "../../lib/popups";
import { readSoundRef, type SoundRef } from "../../lib/sound";
import { channelStyleLink } from "../../app/channelStyleIndex";
import { thFinish } from "../../i18n/thFinish";
import { Button, Pill, ToggleChip } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import { AddKeywordDialog, EmojiDialog } from "./panels/KeywordDialogs";
import { KeywordSample } from "./panels/KeywordSample";
import { editableKeywords, setPopupOverride, shownEmoji, withKeywords } from "./panels/keywords";
import { suggestKeywords } from "./panels/popupAi";
import { ListenButton, SoundSwapDialog, listen, soundName } from "./panels/sounds";
import { channelAudio, clockText, useClipFinish, useClipUpdate } from "./panels/useClipFinish";
import { useAiFacts } from "../shared/aiFacts";
import { chargeNote, withNote } from "../shared/cost";
import "./panels/panels.css";

const readSoundRefOrNull = (value: unknown): SoundRef | null => readSoundRef(value) ?? null;

const LOOKS: readonly PopupLook[] = ["label", "big", "sticker"];
const T = thFinish.keywords;
const PLACES: readonly PopupPlace[] = ["auto", "top", "middle", "bottom"];
const FREQUENCY_IDS: readonly PopupFrequency[] = ["low", "normal", "high"];
const frequencyHint = (f: PopupFrequency) =>
  T.frequencyHint(
    FREQUENCIES[f].perSec,
    FREQUENCIES[f].min,
    FREQUENCIES[f].max,
    FREQUENCIES[f].gap,
  );

type Dialog =
  | { kind: "add" }
  | { kind: "emoji"; id: string }
  | { kind: "sound"; id: string | null }
  | { kind: "sample"; id: string };

export function KeywordsPanel({ project, channel, clip, ratio, flash }: FinishPanelProps) {
  const view = useClipFinish(project, channel, clip, ratio);
  const update = useClipUpdate(project, clip);
  const ai = useAiFacts();
  const audio = channelAudio(channel);
  const finish = (clip.finish ?? {}) as Record<string, unknown>;
  const settings = popupSettings(channel.style.keywordPopup, finish.keywordPopup);
  const own =
    typeof finish.keywordPopup === "object" &&
    finish.keywordPopup !== null &&
    Object.keys(finish.keywordPopup).length > 0;
  const automatic = !Array.isArray(clip.keywords);
  const hits = view.plan.popups;
  const sfxOff = finish.sfxOff === true;
  const gain = Math.min(1, (Math.min(100, Math.max(0, audio.sfxVolume)) / 100) * 1.4);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [busy, setBusy] = useState(false);

  const set = <K extends "enabled" | "look" | "place" | "frequency" | "emoji" | "sound">(
    field: K,
    value: Parameters<typeof setPopupOverride<K>>[3],
  ) => update((c) => setPopupOverride(c, channel, field, value), T.edit);

  const edit = (change: (list: PopupKeyword[]) => PopupKeyword[] | undefined, label: string) =>
    update((c) => {
      const next = change(editableKeywords(c, hits, view.scenes));
      return next ? withKeywords(c, next) : c;
    }, label);

  const status = !settings.enabled
    ? T.off
    : hits.length
      ? `${T.count(hits.length)}${automatic ? T.automatic : ""}`
      : T.none;

  const askAi = async () => {
    setBusy(true);
    try {
      let used: JsonTaskMeta | undefined;
      const picked = await suggestKeywords(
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
          hookEndSec: view.plan.hook?.durationSec ?? 0,
          frequency: settings.frequency,
        },
        { onUsage: (meta) => (used = meta) },
      );
      update((c) => withKeywords(c, picked), T.aiEdit);
      flash(withNote(picked.length ? T.aiPicked(picked.length) : T.aiNone, chargeNote(ai, used)));
    } catch (error) {
      flash(errorText(error));
    } finally {
      setBusy(false);
    }
  };

  const keywordOf = (id: string) =>
    editableKeywords(clip, hits, view.scenes).find((k) => k.id === id);
  const defaultSound = readSoundRefOrNull(settings.sound);
  const paint = useMemo(
    () => ({
      accent: view.plan.hook?.accent ?? channel.style.brand?.color ?? "#FDE047",
      font: resolveFont(channel.style.hook?.font ?? "Kanit", undefined, 800).font,
      subtitlePosition: channel.style.subtitle?.position,
      place: settings.place,
      emoji: settings.emoji,
    }),
    [view.plan.hook, channel.style, settings.place, settings.emoji],
  );
  const sampleHit = dialog?.kind === "sample" ? hits.find((h) => h.id === dialog.id) : undefined;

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
          checked={settings.enabled}
          onChange={(e) => set("enabled", e.currentTarget.checked)}
        />
        {T.on}
      </label>
      <p className="finish-tip" role="status">
        {status}
        {sfxOff ? T.silent : ""}
      </p>
      {settings.enabled && (
        <>
          <div className="finish-row" role="group" aria-label={T.look}>
            <span className="finish-label">{T.look}</span>
            {LOOKS.map((l) => (
              <ToggleChip
                key={l}
                pressed={settings.look === l}
                title={lookText(l).hint}
                onClick={() => set("look", l)}
              >
                {lookText(l).label}
              </ToggleChip>
            ))}
          </div>
          <div className="finish-row" role="group" aria-label={T.place}>
            <span className="finish-label">{T.place}</span>
            {PLACES.map((p) => (
              <ToggleChip
                key={p}
                pressed={settings.place === p}
                title={T.places[p].hint + T.placeTip}
                onClick={() => set("place", p)}
              >
                {T.places[p].label}
              </ToggleChip>
            ))}
          </div>
          <div className="finish-row" role="group" aria-label={T.frequency}>
            <span className="finish-label">{T.frequency}</span>
            {FREQUENCY_IDS.map((f) => (
              <ToggleChip
                key={f}
                pressed={settings.frequency === f}
                title={frequencyHint(f) + T.frequencyTip}
                onClick={() => set("frequency", f)}
              >
                {T.frequencies[f]}
              </ToggleChip>
            ))}
          </div>
          <div className="finish-row" role="group" aria-label={T.emoji}>
            <span className="finish-label">{T.emoji}</span>
            <ToggleChip pressed={settings.emoji === "off"} onClick={() => set("emoji", "off")}>
              {T.emojiOff}
            </ToggleChip>
            <ToggleChip pressed={settings.emoji === "auto"} onClick={() => set("emoji", "auto")}>
              {T.emojiAuto}
            </ToggleChip>
          </div>
          <div className="finish-row">
            <span className="finish-label">{T.sound}</span>
            <span>{defaultSound ? soundName(defaultSound) : T.noSound}</span>
            <ListenButton sound={defaultSound ?? undefined} gain={gain} />
            <Button
              size="sm"
              variant="ghost"
              onClick={() => setDialog({ kind: "sound", id: null })}
            >
              {T.changeSound}
            </Button>
            {(finish.keywordPopup as Record<string, unknown> | undefined)?.sound !== undefined && (
              <Button
                size="sm"
                variant="ghost"
                onClick={() =>
                  set("sound", popupSettings(channel.style.keywordPopup, undefined).sound)
                }
              >
                {T.channelSound}
              </Button>
            )}
          </div>
          <ul className="finish-list" aria-label={T.list}>
            {hits.map((hit) => {
              const emoji = shownEmoji(hit, settings.emoji);
              const sound =
                hit.sound === null ? null : (readSoundRefOrNull(hit.sound) ?? defaultSound);
              return (
                <li key={hit.id}>
                  <span className="finish-time">{clockText(hit.t)}</span>
                  <strong>{[...hit.text].slice(0, 24).join("")}</strong>
                  <select
                    aria-label={T.lookOf(hit.text)}
                    value={keywordOf(hit.id)?.look ?? ""}
                    onChange={(e) => {
                      const value = e.currentTarget.value as PopupLook | "";
                      edit(
                        (list) =>
                          list.map((k) => {
                            if (k.id !== hit.id) return k;
                            const next = { ...k };
                            if (value) next.look = value;
                            else delete next.look;
                            return next;
                          }),
                        T.lookEdit,
                      );
                    }}
                  >
                    <option value="">{T.byClip}</option>
                    {LOOKS.map((l) => (
                      <option key={l} value={l}>
                        {lookText(l).label}
                      </option>
                    ))}
                  </select>
                  <Button
                    size="sm"
                    variant="ghost"
                    title={`${hit.emojiAt === "after" ? T.after : T.before}${
                      emoji && hit.emoji === undefined && hit.aiEmoji ? T.aiEmoji : ""
                    }`}
                    onClick={() => setDialog({ kind: "emoji", id: hit.id })}
                  >
                    {emoji ?? T.addEmoji}
                  </Button>
                  <ListenButton sound={sound ?? undefined} gain={gain} />
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => setDialog({ kind: "sound", id: hit.id })}
                  >
                    {sound ? soundName(sound) : T.noSound}
                  </Button>
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => {
                      setDialog({ kind: "sample", id: hit.id });
                      if (!sfxOff && sound) listen(sound, gain).catch(() => undefined);
                    }}
                  >
                    {T.sample}
                  </Button>
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => edit((list) => removeKeyword(list, hit.id), T.removeEdit)}
                  >
                    {T.remove}
                  </Button>
                  <span className="finish-tip">
                    {view.sceneName(hit.sceneId)}
                    {hit.ai ? T.byAi : ""}
                    {hit.overHook ? T.overHook : ""}
                    {hit.lost ? T.lost : ""}
                  </span>
                </li>
              );
            })}
          </ul>
          <div className="finish-row">
            <Button size="sm" onClick={() => setDialog({ kind: "add" })}>
              {T.add}
            </Button>
            <Button size="sm" disabled={busy || view.words.length === 0} onClick={askAi}>
              {T.askAi}
            </Button>
            {!automatic && (
              <Button
                size="sm"
                variant="ghost"
                onClick={() => update((c) => withKeywords(c, undefined), T.autoEdit)}
              >
                {T.backToAuto}
              </Button>
            )}
            <Button
              size="sm"
              variant="ghost"
              to={channelStyleLink(channel.id, { section: "text", card: "keywordPopup" })}
            >
              {T.channelValue}
            </Button>
          </div>
        </>
      )}
      {sampleHit && (
        <KeywordSample
          hit={sampleHit}
          paint={paint}
          ratio={ratio}
          emoji={shownEmoji(sampleHit, settings.emoji)}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog?.kind === "add" && (
        <AddKeywordDialog
          words={view.words}
          totalSec={view.totalSec}
          onClose={() => setDialog(null)}
          onAdd={({ text, word, t }) => {
            const scene =
              view.scenes.find((s) => t >= s.outStart && t < s.outEnd) ?? view.scenes.at(-1);
            const list = editableKeywords(clip, hits, view.scenes);
            const next = scene
              ? addKeyword(list, {
                  sceneId: scene.sceneId,
                  offsetSec: Math.round((t - scene.outStart) * 1000) / 1000,
                  text,
                  word,
                })
              : undefined;
            if (!next) {
              flash(T.badWord);
              return false;
            }
            update((c) => withKeywords(c, next), T.addEdit);
            flash(T.added(next.at(-1)!.text));
            return true;
          }}
        />
      )}
      {dialog?.kind === "emoji" && keywordOf(dialog.id) && (
        <EmojiDialog
          word={keywordOf(dialog.id)!.text}
          current={keywordOf(dialog.id)!.emoji}
          after={keywordOf(dialog.id)!.emojiAt === "after"}
          canUseAi={settings.emoji === "auto" && typeof keywordOf(dialog.id)!.emoji === "string"}
          onClose={() => setDialog(null)}
          onApply={({ emoji, after }) => {
            const id = dialog.id;
            edit(
              (list) =>
                list.map((k) => {
                  if (k.id !== id) return k;
                  const next = { ...k };
                  if (emoji === undefined) delete next.emoji;
                  else next.emoji = emoji;
                  if (after) next.emojiAt = "after";
                  else delete next.emojiAt;
                  return next;
                }),
              T.emojiEdit,
            );
          }}
        />
      )}
      {dialog?.kind === "sound" && (
        <SoundSwapDialog
          open
          title={dialog.id ? T.soundOf(keywordOf(dialog.id)?.text ?? "") : T.defaultSound}
          description=""
          audio={audio}
          onClose={() => setDialog(null)}
          onApply={(ref) => {
            const id = dialog.id;
            if (id) edit((list) => updateKeyword(list, id, { sound: ref }), T.soundEdit);
            else set("sound", ref);
          }}
          extra={
            <>
              {dialog.id && (
                <Button
                  variant="ghost"
                  onClick={() => {
                    const id = dialog.id!;
                    edit(
                      (list) =>
                        list.map((k) => {
                          if (k.id !== id) return k;
                          const next = { ...k };
                          delete next.sound;
                          return next;
                        }),
                      T.soundEdit,
                    );
                    setDialog(null);
                  }}
                >
                  {T.useDefaultSound}
                </Button>
              )}
              <Button
                variant="ghost"
                onClick={() => {
                  const id = dialog.id;
                  if (id) edit((list) => updateKeyword(list, id, { sound: null }), T.soundEdit);
                  else set("sound", null);
                  setDialog(null);
                }}
              >
                {T.noSoundChoice}
              </Button>
            </>
          }
        />
      )}
    </section>
  );
}
