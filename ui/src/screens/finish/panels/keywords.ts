// The keyword section's own rules: the emoji the picker offers, the spoken words the add dialog
// lets the creator pick from, and the emoji a keyword shows. Its edits of the clip are the flow's
// (`flow/keywordEdits.ts`).
import type { PopupKeyword, SpokenWord } from "../../../lib/popups";
import { thFinish } from "../../../i18n/thFinish";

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
