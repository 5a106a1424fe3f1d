// The keyword section's own rules: clip overrides stored only where they differ from the channel,
// the automatic list copied before the first edit, the emoji the picker offers, and the spoken
// words the add dialog lets the creator pick from.
import type { Channel, Clip } from "../../../lib/project/types";
import {
  addKeyword,
  clipKeywords,
  popupSettings,
  type PopupHit,
  type PopupKeyword,
  type PopupLook,
  type PopupSettings,
  type SpokenWord,
} from "../../../lib/popups";
import { thFinish } from "../../../i18n/thFinish";
import { clipFinish, withFinish } from "../../../flow/finishEdits";

type OverrideField = "enabled" | "look" | "place" | "frequency" | "emoji" | "sound";

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/** Sets one keyword pop-up setting for the clip; the channel's value removes the override. */
export function setPopupOverride<K extends OverrideField>(
  clip: Clip,
  channel: Channel,
  field: K,
  value: PopupSettings[K],
): Clip {
  const finish = clipFinish(clip);
  const own = { ...((finish.keywordPopup as Record<string, unknown> | undefined) ?? {}) };
  if (same(popupSettings(channel.style.keywordPopup, undefined)[field], value)) delete own[field];
  else own[field] = value;
  return withFinish(clip, { ...finish, keywordPopup: own });
}

/** The clip's keyword list, or the automatic list (its shown hits) when it has none yet. */
export function editableKeywords(
  clip: Clip,
  hits: readonly PopupHit[],
  scenes: readonly { sceneId: string; outStart: number }[],
): PopupKeyword[] {
  if (Array.isArray(clip.keywords)) return clipKeywords(clip.keywords);
  return hits.flatMap((h) => {
    const scene = scenes.find((s) => s.sceneId === h.sceneId);
    if (!scene) return [];
    const k: PopupKeyword = {
      id: h.id,
      sceneId: h.sceneId,
      offsetSec: Math.round((h.t - scene.outStart) * 1000) / 1000,
      word: h.word,
      text: h.text,
    };
    if (h.ai) k.ai = true;
    return [k];
  });
}

export function withKeywords(clip: Clip, keywords: readonly PopupKeyword[] | undefined): Clip {
  const next = { ...clip };
  // Copies: the stored list shares no object with the list the caller keeps editing.
  if (keywords) next.keywords = keywords.map((k) => ({ ...k }));
  else delete next.keywords;
  return next;
}

/** One keyword's own look; "" gives it back the clip's look. */
export function setKeywordLook(
  list: readonly PopupKeyword[],
  id: string,
  look: PopupLook | "",
): PopupKeyword[] {
  return list.map((k) => {
    if (k.id !== id) return k;
    const next = { ...k };
    if (look) next.look = look;
    else delete next.look;
    return next;
  });
}

/**
 * One keyword's emoji: a text of its own, null for none, undefined back to the automatic one;
 * `after` puts it after the word (before is the default and is not stored).
 */
export function setKeywordEmoji(
  list: readonly PopupKeyword[],
  id: string,
  emoji: string | null | undefined,
  after: boolean,
): PopupKeyword[] {
  return list.map((k) => {
    if (k.id !== id) return k;
    const next = { ...k };
    if (emoji === undefined) delete next.emoji;
    else next.emoji = emoji;
    if (after) next.emojiAt = "after";
    else delete next.emojiAt;
    return next;
  });
}

/** One keyword back to the default pop sound (its own sound, or its "no sound", removed). */
export function keywordToDefaultSound(list: readonly PopupKeyword[], id: string): PopupKeyword[] {
  return list.map((k) => {
    if (k.id !== id) return k;
    const next = { ...k };
    delete next.sound;
    return next;
  });
}

/**
 * A keyword added by hand at an output time: placed in the scene playing then (the last scene
 * past the end), as an offset into it to the millisecond. Nothing when it has no scene or no
 * text to show.
 */
export function addKeywordAt(
  list: readonly PopupKeyword[],
  scenes: readonly { sceneId: string; outStart: number; outEnd: number }[],
  input: { text: string; word?: string; t: number },
): PopupKeyword[] | undefined {
  const scene = scenes.find((s) => input.t >= s.outStart && input.t < s.outEnd) ?? scenes.at(-1);
  if (!scene) return undefined;
  return addKeyword(list, {
    sceneId: scene.sceneId,
    offsetSec: Math.round((input.t - scene.outStart) * 1000) / 1000,
    text: input.text,
    ...(input.word !== undefined ? { word: input.word } : {}),
  });
}

export const EMOJI_GROUPS: readonly { label: string; emoji: readonly string[] }[] = [
  { label: thFinish.emoji.groups.money, emoji: ["💰", "💸", "🤑", "💵", "🪙", "🛒"] },
  { label: thFinish.emoji.groups.time, emoji: ["⏰", "⏳", "📅"] },
  { label: thFinish.emoji.groups.warning, emoji: ["⚠️", "🚨", "❗", "🛑"] },
  { label: thFinish.emoji.groups.rightWrong, emoji: ["✅", "❌", "👍", "👎"] },
  { label: thFinish.emoji.groups.idea, emoji: ["💡", "🧠", "✨", "🎯"] },
  { label: thFinish.emoji.groups.hot, emoji: ["🔥", "💥", "⭐", "🏆"] },
  { label: thFinish.emoji.groups.fast, emoji: ["🚀", "⚡"] },
  { label: thFinish.emoji.groups.chart, emoji: ["📈", "📉", "📊"] },
  { label: thFinish.emoji.groups.place, emoji: ["🚗", "✈️", "🏠"] },
  { label: thFinish.emoji.groups.tech, emoji: ["🤖", "💻", "📱"] },
  { label: thFinish.emoji.groups.feeling, emoji: ["😱", "😂", "😍", "🤯", "❤️", "👀"] },
];

const fold = (text: string) => text.replace(/\s+/g, "").toLowerCase();

/** Spoken words matching what is typed (a word containing it, or a 2+ letter word inside it). */
export function matchingWords(words: readonly SpokenWord[], typed: string): SpokenWord[] {
  const needle = fold(typed);
  const out = needle
    ? words.filter((w) => {
        const text = fold(w.text);
        return text.includes(needle) || ([...text].length >= 2 && needle.includes(text));
      })
    : [...words];
  return out.slice(0, 240);
}

/** The shown emoji of a keyword: its own, none for null, else the AI's when emoji are on. */
export function shownEmoji(k: Pick<PopupKeyword, "emoji" | "aiEmoji">, mode: "off" | "auto") {
  if (k.emoji === null) return undefined;
  if (typeof k.emoji === "string") return k.emoji;
  return mode === "auto" ? k.aiEmoji : undefined;
}
