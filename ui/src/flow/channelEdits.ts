// The screens' edits of a channel, pure operations on the stored record: each merges its change
// into the channel as the store has it now, so an edit made from a stale draw never drops what
// another edit wrote since. The screens' `use…Edits` hooks hand them to the store; the channel
// rules that live beside their screens (the library, the references, the profile's templates, a
// style snapshot) are bound the same way.
import type { SavedStyle } from "../lib/animation/styles";
import type { SavedCoverTemplate } from "../lib/cover/saved";
import type { TitleTemplate } from "../lib/cover/templates";
import type {
  Beat,
  Channel,
  ChannelProfile,
  ChannelStyle,
  ChannelVoice,
  EditingRules,
  StructureTemplate,
} from "../lib/project/types";
import type { Performance } from "../lib/social/performanceBlock";
import { storedPerformance } from "../lib/social/performanceBlock";

/** The animation styles a channel keeps, newest first. */
export const SAVED_ANIMATION_STYLES = 12;

export const withChannelStyle = (
  channel: Channel,
  change: (style: ChannelStyle) => ChannelStyle,
): Channel => ({ ...channel, style: change(channel.style) });

export const withChannelColor = (channel: Channel, color: [string, string]): Channel => ({
  ...channel,
  color,
});

/** The channel with an ElevenLabs voice as its narration voice. */
export const withChannelVoice = (channel: Channel, voiceId: string, name: string): Channel => ({
  ...channel,
  voice: { ...channel.voice, provider: "elevenlabs", voiceId, voiceName: name },
});

/** The channel's voice settings with a change merged in. */
export const withVoiceChange = (channel: Channel, change: Partial<ChannelVoice>): Channel => ({
  ...channel,
  voice: { ...channel.voice, ...change },
});

/** A style saved from the animation dialog, put first; the oldest beyond the limit go. */
export const withAnimationStyle = (channel: Channel, style: SavedStyle): Channel => ({
  ...channel,
  style: {
    ...channel.style,
    animationStyles: [
      style,
      ...(Array.isArray(channel.style.animationStyles) ? channel.style.animationStyles : []),
    ].slice(0, SAVED_ANIMATION_STYLES),
  },
});

export const withChannelCover = (channel: Channel, cover: TitleTemplate): Channel => ({
  ...channel,
  style: { ...channel.style, cover },
});

export const withCoverTemplates = (channel: Channel, list: SavedCoverTemplate[]): Channel => ({
  ...channel,
  style: { ...channel.style, coverTemplates: list },
});

// -------------------------------------------------------------------------------------------
// The brief's clip kinds the creator added to the channel

export interface ClipKind {
  id: string;
  label: string;
}

/** The channel's own clip kinds (entries a hand-edited document broke are left out). */
export function channelKinds(channel: Channel): ClipKind[] {
  const list = (channel as { clipKinds?: unknown }).clipKinds;
  return Array.isArray(list)
    ? list.filter((k): k is ClipKind => typeof k?.id === "string" && typeof k?.label === "string")
    : [];
}

export const withClipKind = (channel: Channel, kind: ClipKind): Channel => ({
  ...channel,
  clipKinds: [...channelKinds(channel), kind],
});

export const withoutClipKind = (channel: Channel, id: string): Channel => ({
  ...channel,
  clipKinds: channelKinds(channel).filter((k) => k.id !== id),
});

// -------------------------------------------------------------------------------------------
// The AI profile

export const withProfileChange = (channel: Channel, change: Partial<ChannelProfile>): Channel => ({
  ...channel,
  profile: { ...channel.profile, ...change },
});

/** The channel's hook style; "auto" takes its own choice away. */
export function withHookType(channel: Channel, id: string): Channel {
  const profile = { ...channel.profile };
  if (id === "auto") delete profile.hookType;
  else profile.hookType = id;
  return { ...channel, profile };
}

export const withRules = (
  channel: Channel,
  change: (rules: EditingRules) => EditingRules,
): Channel => ({ ...channel, rules: change(channel.rules) });

/** The stabilising of the channel's footage; "off" is stored as no setting at all. */
export function withStabilize(channel: Channel, value: string): Channel {
  return withRules(channel, (rules) => {
    const next = { ...rules };
    if (value === "off") delete next.stabilize;
    else next.stabilize = value;
    return next;
  });
}

/** The channel's speech-to-text engine; "auto" is stored as no setting at all. */
export function withSttEngine(channel: Channel, engine: string): Channel {
  const next = { ...channel };
  if (engine === "auto") delete next.sttEngine;
  else next.sttEngine = engine;
  return next;
}

/**
 * The project's structure kept as the channel's template of that id: the one already there takes
 * the beats and length, otherwise it is added under the name.
 */
export function withStructureTemplate(
  channel: Channel,
  template: { id: string; name: string; approxSec: number; beats: Beat[] },
): Channel {
  const { id, approxSec, beats } = template;
  return {
    ...channel,
    structureTemplates: channel.structureTemplates.some((entry) => entry.id === id)
      ? channel.structureTemplates.map((entry) =>
          entry.id === id ? { ...entry, beats, approxSec } : entry,
        )
      : [...channel.structureTemplates, { id, name: template.name, approxSec, beats }],
  };
}

export const withTemplateAdded = (channel: Channel, template: StructureTemplate): Channel => ({
  ...channel,
  structureTemplates: [...channel.structureTemplates, template],
});

// -------------------------------------------------------------------------------------------
// The rules the AI learned

/** The rules of those texts the channel does not have yet, switched on. */
export function withLearnedRules(
  channel: Channel,
  texts: readonly string[],
  detail: string,
  now: number,
): Channel {
  const have = new Set(channel.learnedRules.map((rule) => rule.text));
  const added = texts
    .filter((text) => !have.has(text))
    .map((text, i) => ({ id: `rule-${now.toString(36)}-${i}`, text, detail, enabled: true }));
  return { ...channel, learnedRules: [...channel.learnedRules, ...added] };
}

export const withLearnedRuleOn = (channel: Channel, id: string, enabled: boolean): Channel => ({
  ...channel,
  learnedRules: channel.learnedRules.map((rule) => (rule.id === id ? { ...rule, enabled } : rule)),
});

// -------------------------------------------------------------------------------------------
// The posted clips' summary

export const withPerformance = (channel: Channel, performance: Performance): Channel => ({
  ...channel,
  performance,
});

/** Whether the AI may read the summary; a channel without one stays as it is. */
export function withPerformanceOn(channel: Channel, enabled: boolean): Channel {
  const stored = storedPerformance(channel);
  return stored ? withPerformance(channel, { ...stored, enabled }) : channel;
}

/** The summary emptied; whether the AI may read it stays the owner's choice. */
export const withPerformanceCleared = (channel: Channel, at: number): Channel =>
  withPerformance(channel, {
    lines: [],
    at,
    posts: 0,
    enabled: storedPerformance(channel)?.enabled ?? true,
  });
