// The keyword section's state: the clip's pop-up settings over the channel's, the shown hits,
// the open dialog and every change the section makes to the clip, each one history step.
import { useMemo, useState } from "react";
import { resolveFont } from "../../../lib/fonts";
import { errorText } from "../../../bridge/errors";
import { channelContext, type JsonTaskMeta } from "../../../lib/ai";
import {
  popupSettings,
  removeKeyword,
  updateKeyword,
  type PopupKeyword,
  type PopupLook,
  type PopupSettings,
} from "../../../lib/popups";
import { readSoundRef, type SoundRef } from "../../../lib/sound";
import { thFinish } from "../../../i18n/thFinish";
import type { FinishPanelProps } from "../panelProps";
import {
  addKeywordAt,
  editableKeywords,
  keywordToDefaultSound,
  setKeywordEmoji,
  setKeywordLook,
  setPopupOverride,
  withKeywords,
  withKeywordsChanged,
  type OverrideField,
} from "../../../flow/keywordEdits";
import { suggestKeywords } from "./popupAi";
import { channelAudio, useClipFinish } from "./useClipFinish";
import { useFinishEdits } from "../useFinishEdits";
import { useAiFacts } from "../../shared/aiFacts";
import { chargeNote, withNote } from "../../shared/cost";

const T = thFinish.keywords;

export const readSoundRefOrNull = (value: unknown): SoundRef | null => readSoundRef(value) ?? null;

export type KeywordDialog =
  | { kind: "add" }
  | { kind: "emoji"; id: string }
  | { kind: "sound"; id: string | null }
  | { kind: "sample"; id: string };

export function useKeywordsPanel({ project, channel, clip, ratio, flash }: FinishPanelProps) {
  const view = useClipFinish(project, channel, clip, ratio);
  const update = useFinishEdits(project.id, clip.id).step;
  const ai = useAiFacts();
  const audio = channelAudio(channel);
  const finish = clip.finish ?? {};
  const ownPopup = finish.keywordPopup;
  const settings = popupSettings(channel.style.keywordPopup, ownPopup);
  const own = typeof ownPopup === "object" && ownPopup !== null && Object.keys(ownPopup).length > 0;
  const ownSound = own && (ownPopup as { sound?: unknown }).sound !== undefined;
  const automatic = !Array.isArray(clip.keywords);
  const hits = view.plan.popups;
  const sfxOff = finish.sfxOff === true;
  const gain = Math.min(1, (Math.min(100, Math.max(0, audio.sfxVolume)) / 100) * 1.4);
  const [dialog, setDialog] = useState<KeywordDialog | null>(null);
  const [busy, setBusy] = useState(false);

  const set = <K extends OverrideField>(field: K, value: PopupSettings[K]) =>
    update((c) => setPopupOverride(c, channel, field, value), T.edit);

  const edit = (change: (list: PopupKeyword[]) => PopupKeyword[] | undefined, label: string) =>
    update((c) => withKeywordsChanged(c, hits, view.scenes, change), label);

  const keywordOf = (id: string) =>
    editableKeywords(clip, hits, view.scenes).find((k) => k.id === id);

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

  /** False when the typed text was refused (the dialog stays open). */
  const addByHand = (input: { text: string; word: string; t: number }) => {
    const next = addKeywordAt(editableKeywords(clip, hits, view.scenes), view.scenes, input);
    if (!next) {
      flash(T.badWord);
      return false;
    }
    update((c) => withKeywords(c, next), T.addEdit);
    flash(T.added(next.at(-1)!.text));
    return true;
  };

  const edits = {
    look: (id: string, look: PopupLook | "") =>
      edit((list) => setKeywordLook(list, id, look), T.lookEdit),
    emoji: (id: string, emoji: string | null | undefined, after: boolean) =>
      edit((list) => setKeywordEmoji(list, id, emoji, after), T.emojiEdit),
    remove: (id: string) => edit((list) => removeKeyword(list, id), T.removeEdit),
    /** A keyword's own sound (null: none); without a keyword, the clip's default pop sound. */
    sound: (id: string | null, ref: SoundRef | null) => {
      if (id) edit((list) => updateKeyword(list, id, { sound: ref }), T.soundEdit);
      else set("sound", ref);
    },
    defaultSound: (id: string) => edit((list) => keywordToDefaultSound(list, id), T.soundEdit),
    channelSound: () => set("sound", popupSettings(channel.style.keywordPopup, undefined).sound),
    backToAuto: () => update((c) => withKeywords(c, undefined), T.autoEdit),
  };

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

  return {
    view,
    audio,
    settings,
    own,
    ownSound,
    automatic,
    hits,
    sfxOff,
    gain,
    dialog,
    setDialog,
    busy,
    set,
    edits,
    keywordOf,
    askAi,
    addByHand,
    defaultSound,
    paint,
  };
}

export type KeywordsPanelState = ReturnType<typeof useKeywordsPanel>;
