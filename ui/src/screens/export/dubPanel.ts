// The rules of the dub versions panel: which languages it offers, the clip's dubs it can read,
// the voice a dub falls back to, the original-voice level of a stored gain, and the texts of its
// time spans and facts.
import {
  DUB_LANGUAGES,
  type DubLanguage,
  type DubSegment,
  matchLanguages,
  storyboardFingerprint,
  textUnits,
} from "../../lib/dub";
import { scenePlansOf } from "../../lib/output";
import type { Channel, Clip } from "../../lib/project/types";
import { DUB_ORIGINAL_LEVELS } from "../../i18n/thExport";
import type { DubEntry, DubVoiceChoice } from "../../flow/dubEdits";

export const dubsOf = (clip: Clip): DubEntry[] => clip.dubs ?? [];

export const dubOf = (clip: Clip, lang: string): DubEntry | undefined =>
  dubsOf(clip).find((dub) => dub.lang === lang);

/** The languages ElevenLabs speaks, the channel's chosen dub languages first. */
export function offeredLanguages(channel: Channel): DubLanguage[] {
  const spoken = DUB_LANGUAGES.filter((language) => language.elevenlabs);
  const chosen = matchLanguages(channel.voice?.dubLanguages ?? []).filter((l) => l.elevenlabs);
  return [...chosen, ...spoken.filter((language) => !chosen.includes(language))];
}

/** Whether the dub's segments were made from the storyboard as it is cut now. */
export function translatedForBoard(clip: Clip, dub: DubEntry | undefined): boolean {
  return Boolean(dub?.segments?.length) && dub!.basis === storyboardFingerprint(scenePlansOf(clip));
}

/**
 * The voice a dub gets once the voice settings are known, or null to keep its own: a named
 * ElevenLabs or Gemini voice stays; anything else becomes ElevenLabs with the voice still to
 * choose, or Gemini's `Kore` where ElevenLabs cannot speak.
 */
export function fallbackVoice(
  voice: DubVoiceChoice | undefined,
  elevenlabs: boolean,
): DubVoiceChoice | null {
  const named = Boolean(voice?.voiceName?.trim());
  if (named && (voice!.provider === "elevenlabs" || voice!.provider === "gemini")) return null;
  if (voice?.provider === "elevenlabs" && !named && elevenlabs) return null;
  const next: DubVoiceChoice = elevenlabs
    ? { provider: "elevenlabs" }
    : { provider: "gemini", voiceId: "Kore", voiceName: "Kore" };
  const same =
    voice?.provider === next.provider &&
    (voice?.voiceId ?? "") === (next.voiceId ?? "") &&
    (voice?.voiceName ?? "") === (next.voiceName ?? "");
  return same ? null : next;
}

/** A voice the render can speak with. */
export const voiceChosen = (voice: DubVoiceChoice | undefined): boolean =>
  Boolean(voice?.voiceId?.trim()) &&
  (voice!.provider === "elevenlabs" || voice!.provider === "gemini");

/** The level of a stored gain: the first within 0.001, else off. */
export function originalLevel(gain: unknown): number {
  const value = typeof gain === "number" ? gain : 0;
  return DUB_ORIGINAL_LEVELS.find((level) => Math.abs(level.value - value) <= 0.001)?.value ?? 0;
}

/** Seconds as m:ss.s. */
export function spanTime(seconds: number): string {
  const tenths = Math.round(Math.max(0, seconds) * 10);
  const minutes = Math.floor(tenths / 600);
  const rest = (tenths % 600) / 10;
  return `${minutes}:${rest < 10 ? "0" : ""}${rest.toFixed(1)}`;
}

/** The characters the voice will say: the segments' lengths as the language counts them. */
export function voicedCharacters(segments: readonly DubSegment[], language: DubLanguage): number {
  return segments.reduce((sum, segment) => sum + textUnits(segment.text ?? "", language), 0);
}

/** Whether any size of the dub has been rendered. */
export const dubRendered = (dub: DubEntry | undefined): boolean =>
  Object.values(dub?.renders ?? {}).some((render) => Boolean(render?.outPath));
