// The finish step's edits of a clip's keyword pop-ups, as typed operations: its own pop-up
// settings, stored only where they differ from the channel; its keyword list, the automatic list
// copied before the first edit; and each keyword's look, emoji and sound, or one added by hand.
import type { Channel, Clip } from "../lib/project/types";
import {
  addKeyword,
  clipKeywords,
  popupSettings,
  type PopupHit,
  type PopupKeyword,
  type PopupLook,
  type PopupSettings,
} from "../lib/popups";
import { withFinish } from "../lib/finish/own";

export type OverrideField = "enabled" | "look" | "place" | "frequency" | "emoji" | "sound";

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/** Sets one keyword pop-up setting for the clip; the channel's value removes the override. */
export function setPopupOverride<K extends OverrideField>(
  clip: Clip,
  channel: Channel,
  field: K,
  value: PopupSettings[K],
): Clip {
  const own: Record<string, unknown> = { ...clip.finish?.keywordPopup };
  if (same(popupSettings(channel.style.keywordPopup, undefined)[field], value)) delete own[field];
  else own[field] = value;
  return withFinish(clip, { ...clip.finish, keywordPopup: own });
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

/** The clip's keywords as `change` makes them of the editable list; undefined changes nothing. */
export function withKeywordsChanged(
  clip: Clip,
  hits: readonly PopupHit[],
  scenes: readonly { sceneId: string; outStart: number }[],
  change: (list: PopupKeyword[]) => PopupKeyword[] | undefined,
): Clip {
  const next = change(editableKeywords(clip, hits, scenes));
  return next ? withKeywords(clip, next) : clip;
}
