// Reference clips as the channel keeps them (`style.references`), the values an analysis
// suggests for the channel's style and rules, and how chosen suggestions change the channel.
import {
  isReferenceAnalysis,
  type ReferenceAnalysis,
  type ReferenceSpeechRate,
} from "../../bridge/reference";
import { thReference as T } from "../../i18n/thReference";
import { isLevel, tightnessLevel } from "../../lib/cut/levels";
import { channelAudio } from "../../lib/finish/plan";
import type { Channel, Open } from "../../lib/project/types";
import { parseColor, toHex } from "../../lib/style/colors";
import { isJsonRecord } from "../../lib/json/record";

export type Confidence = "high" | "medium" | "low";
export type ReferenceStatus = "pending" | "analyzed" | "error";

/** The analysis with the word count added to it once the speech was transcribed. */
export type StoredAnalysis = ReferenceAnalysis & {
  speech?: Pick<ReferenceSpeechRate, "wordsPerMin" | "words" | "speechSec"> & {
    analyzedSec: number;
  };
};

export type ReferenceEntry = {
  id: string;
  kind: "link" | "file";
  value: string;
  label: string;
  addedAt: string;
  status: ReferenceStatus;
  localPath?: string;
  analysis?: StoredAnalysis;
  analyzedAt?: string;
  appliedAt?: string;
  error?: string;
};

const rawReferences = (channel: Channel): readonly unknown[] =>
  Array.isArray(channel.style.references) ? (channel.style.references as unknown[]) : [];

function isEntry(e: unknown): e is ReferenceEntry {
  return (
    isJsonRecord(e) &&
    typeof e.id === "string" &&
    (e.kind === "link" || e.kind === "file") &&
    typeof e.value === "string"
  );
}

/**
 * The stored entries the page can read, in their stored order; a stored analysis that lost the
 * reply's shape is left out of the entry (it stays stored).
 */
export function referencesOf(channel: Channel): ReferenceEntry[] {
  return readReferences(rawReferences(channel));
}

/** The entries of a stored list the page can read (see `referencesOf`). */
export function readReferences(list: readonly unknown[]): ReferenceEntry[] {
  return list.filter(isEntry).map((e) => {
    const label = typeof e.label === "string" && e.label ? e.label : e.value;
    if (e.analysis === undefined || isReferenceAnalysis(e.analysis)) return { ...e, label };
    const { analysis: _unread, ...rest } = e;
    return { ...rest, label };
  });
}

/**
 * The channel with its list changed; `change` sees the readable entries, and whatever else is
 * stored (entries or analyses the page cannot read) is kept.
 */
export function withReferences(
  channel: Channel,
  change: (list: ReferenceEntry[]) => ReferenceEntry[],
): Channel {
  const raw = rawReferences(channel);
  const before = new Map(raw.filter(isEntry).map((e) => [e.id, e]));
  const changed = change(referencesOf(channel)).map((e) => {
    const stored = before.get(e.id);
    return stored && !("analysis" in e) && stored.analysis !== undefined
      ? { ...e, analysis: stored.analysis }
      : e;
  });
  const kept = raw.filter((e) => !isEntry(e));
  return { ...channel, style: { ...channel.style, references: [...kept, ...changed] } };
}

export function sameClip(a: Pick<ReferenceEntry, "kind" | "value">, b: typeof a): boolean {
  return a.kind === b.kind && a.value.trim() === b.value.trim();
}

const rank = (e: ReferenceEntry) => (e.appliedAt ? 2 : e.analysis ? 1 : 0);

/** The ids to remove so that each clip is kept once: the higher rank, else the earlier one. */
export function duplicateIds(list: readonly ReferenceEntry[]): string[] {
  const kept: ReferenceEntry[] = [];
  const drop: string[] = [];
  for (const entry of list) {
    const at = kept.findIndex((k) => sameClip(k, entry));
    if (at < 0) kept.push(entry);
    else if (rank(entry) > rank(kept[at]!)) {
      drop.push(kept[at]!.id);
      kept[at] = entry;
    } else drop.push(entry.id);
  }
  return drop;
}

/** A local file of the entry: its downloaded file, else a value that is a path. */
export function entryPath(entry: ReferenceEntry): string | null {
  for (const candidate of [entry.localPath, entry.value]) {
    if (candidate && /[\\/]/.test(candidate) && !/^https?:/i.test(candidate)) return candidate;
  }
  return null;
}

/** The address of a pasted link, or null when it is not an http or https address. */
export function parseLink(text: string): URL | null {
  try {
    const url = new URL(text.trim());
    return url.protocol === "http:" || url.protocol === "https:" ? url : null;
  } catch {
    return null;
  }
}

export const REFERENCE_VIDEO_EXTENSIONS = ["mp4", "mov", "m4v", "webm", "mkv"];

export function isReferenceVideo(name: string): boolean {
  const dot = name.lastIndexOf(".");
  return dot >= 0 && REFERENCE_VIDEO_EXTENSIONS.includes(name.slice(dot + 1).toLowerCase());
}

// ---------------------------------------------------------------------------------------------
// Colours

/** Near white (every channel at least 238) as #FFFFFF, near black (at most 24) as #000000. */
export function captionColour(hex: string): string {
  const rgb = parseColor(hex);
  if (!rgb) return hex;
  const channels = [rgb.r, rgb.g, rgb.b];
  if (channels.every((c) => c >= 238)) return "#FFFFFF";
  if (channels.every((c) => c <= 24)) return "#000000";
  return toHex(rgb);
}

function distance(a: string, b: string): number | null {
  const x = parseColor(a);
  const y = parseColor(b);
  if (!x || !y) return null;
  return Math.hypot(x.r - y.r, x.g - y.g, x.b - y.b);
}

/** Within an RGB distance of 24 when both parse; otherwise the same text, case aside. */
export function sameColour(a: string, b: string): boolean {
  const d = distance(a, b);
  return d === null ? a.trim().toLowerCase() === b.trim().toLowerCase() : d <= 24;
}

// ---------------------------------------------------------------------------------------------
// Suggestions

export type SuggestionKey =
  | "subtitle.position"
  | "subtitle.size"
  | "subtitle.color"
  | "subtitle.outline"
  | "subtitle.outlineColor"
  | "subtitle.boxColor"
  | "rules.removeSilence"
  | "rules.silenceThresholdSec"
  | "audio.musicEnabled"
  | "audio.musicVolume"
  | "brand.colorGrade";

export interface Suggestion {
  key: SuggestionKey;
  label: string;
  from: string;
  to: string;
  value: string | number | boolean;
  confidence: Confidence;
  why: string;
  suggested: boolean;
}

const L = T.labels;
const S = T.suggestion;
const label = (table: Record<string, string>, key: string) => table[key] ?? key;
const onOff = (on: boolean) => (on ? L.on : L.off);
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const hexOr = (value: unknown, fallback: string) =>
  typeof value === "string" && parseColor(value) ? value : fallback;

/** Shot lengths under 10 s with one decimal, else whole seconds. */
export function shotText(sec: number): string {
  return sec < 10 ? sec.toFixed(1) : String(Math.round(sec));
}

export const GRADES = ["original", "vivid", "warm", "cinematic"] as const;
const gradeOf = (value: unknown) =>
  GRADES.includes(value as (typeof GRADES)[number]) ? (value as string) : "original";

function suggestion(s: Omit<Suggestion, "suggested">, suggestions: Suggestion[]): void {
  suggestions.push({ ...s, suggested: s.confidence !== "low" });
}

/** The silence length the reference suggests, with its confidence and reason; null for none. */
function silenceLength(
  a: ReferenceAnalysis,
): { sec: number; confidence: Confidence; why: string } | null {
  const audio = a.audio;
  if (audio && a.analyzedSec >= 15 && audio.activeRatio >= 0.3) {
    const paused = audio.longestPauseSec > 0;
    const raw = paused
      ? Math.min(audio.longestPauseSec, Math.max(0.3, 1.6 * audio.avgPauseSec))
      : 0.3;
    return {
      sec: clamp(Math.round(raw / 0.05) * 0.05, 0.3, 1.2),
      confidence: audio.musicLikely ? "low" : "medium",
      why: paused ? T.why.pauses(audio.avgPauseSec, audio.longestPauseSec) : T.why.noPauses,
    };
  }
  if (a.cuts.shots >= 2) {
    const shot = a.cuts.avgShotSec;
    return {
      sec: shot < 3 ? 0.3 : shot < 6 ? 0.4 : 0.6,
      confidence: "low",
      why: T.why.noAudio(shotText(shot)),
    };
  }
  return null;
}

const round2 = (v: number) => Math.round(v * 100) / 100;

/** What the analysis suggests changing in the channel, in the order the screen lists them. */
export function suggestionsFor(a: ReferenceAnalysis, channel: Channel): Suggestion[] {
  const out: Suggestion[] = [];
  const sub = channel.style.subtitle as Open & Partial<Channel["style"]["subtitle"]>;
  const brand = hexOr(channel.style.brand?.color, "#2563EB");
  const c = a.caption;
  if (c.found) {
    const stylePos = sub.position === "top" || sub.position === "middle" ? sub.position : "bottom";
    if (["top", "middle", "bottom"].includes(c.position) && c.position !== stylePos) {
      suggestion(
        {
          key: "subtitle.position",
          label: S.position,
          from: label(L.position, stylePos),
          to: label(L.position, c.position),
          value: c.position,
          confidence: c.confidence,
          why: T.why.position(Math.round(c.coverage * 100), Math.round(c.centerY * 100)),
        },
        out,
      );
    }
    const styleSize = typeof sub.size === "number" ? sub.size : 82;
    const size = clamp(Math.round(c.size / 2) * 2, 40, 120);
    if (Math.abs(size - styleSize) >= 4) {
      suggestion(
        {
          key: "subtitle.size",
          label: S.size,
          from: S.px(styleSize),
          to: S.px(size),
          value: size,
          confidence: "low",
          why: T.why.size,
        },
        out,
      );
    }
    const styleColour = hexOr(sub.color, "#FFFFFF");
    const found = captionColour(c.textColor);
    if (!sameColour(found, styleColour)) {
      suggestion(
        {
          key: "subtitle.color",
          label: S.color,
          from: styleColour,
          to: found,
          value: found,
          confidence: c.confidence,
          why: T.why.color,
        },
        out,
      );
    }
    const styleOutline = typeof sub.outline === "string" ? sub.outline : "none";
    const known = ["none", "stroke", "shadow", "box"].includes(c.outline);
    if (
      known &&
      c.outline !== styleOutline &&
      !(c.outline === "stroke" && styleOutline === "shadow")
    ) {
      suggestion(
        {
          key: "subtitle.outline",
          label: S.outline,
          from: label(L.outline, styleOutline),
          to: label(L.outline, c.outline),
          value: c.outline,
          confidence: "low",
          why:
            c.outline === "box"
              ? T.why.outlineBox
              : c.outline === "stroke"
                ? T.why.outlineStroke
                : T.why.outlineNone,
        },
        out,
      );
    }
    if (c.outline === "stroke" && c.outlineColor) {
      const styleStroke = hexOr(sub.outlineColor, "#000000");
      if (!sameColour(c.outlineColor, styleStroke)) {
        suggestion(
          {
            key: "subtitle.outlineColor",
            label: S.outlineColor,
            from: styleStroke,
            to: c.outlineColor,
            value: c.outlineColor,
            confidence: "low",
            why: T.why.outlineColor,
          },
          out,
        );
      }
    }
    if (c.outline === "box" && c.boxColor) {
      const styleBox = hexOr(sub.boxColor, brand);
      if (!sameColour(c.boxColor, styleBox)) {
        suggestion(
          {
            key: "subtitle.boxColor",
            label: S.boxColor,
            from: styleBox,
            to: c.boxColor,
            value: c.boxColor,
            confidence: c.confidence,
            why: T.why.boxColor,
          },
          out,
        );
      }
    }
  }

  const silence = silenceLength(a);
  if (silence) {
    const rules = channel.rules;
    if (!rules.removeSilence) {
      suggestion(
        {
          key: "rules.removeSilence",
          label: S.removeSilence,
          from: onOff(false),
          to: onOff(true),
          value: true,
          confidence: silence.confidence,
          why: silence.why,
        },
        out,
      );
    }
    const current = typeof rules.silenceThresholdSec === "number" ? rules.silenceThresholdSec : 0;
    const sec = round2(silence.sec);
    if (Math.abs(sec - current) >= 0.05 - 1e-9) {
      suggestion(
        {
          key: "rules.silenceThresholdSec",
          label: S.silence,
          from: S.sec(round2(current)),
          to: S.sec(sec),
          value: sec,
          confidence: silence.confidence,
          why: silence.why,
        },
        out,
      );
    }
  }

  const audio = a.audio;
  if (audio) {
    const settings = channelAudio(channel);
    if (audio.musicLikely) {
      if (!settings.musicEnabled) {
        suggestion(
          {
            key: "audio.musicEnabled",
            label: S.music,
            from: onOff(false),
            to: onOff(true),
            value: true,
            confidence: audio.musicConfidence,
            why: T.why.music,
          },
          out,
        );
      }
      if (audio.musicRelDb !== null) {
        const volume = clamp(Math.round((10 ** (audio.musicRelDb / 20) * 100) / 5) * 5, 5, 60);
        if (Math.abs(volume - settings.musicVolume) >= 5) {
          suggestion(
            {
              key: "audio.musicVolume",
              label: S.musicVolume,
              from: S.pct(settings.musicVolume),
              to: S.pct(volume),
              value: volume,
              confidence: "low",
              why: T.why.musicVolume(Math.round(Math.abs(audio.musicRelDb))),
            },
            out,
          );
        }
      }
    } else if (!audio.bedPresent && settings.musicEnabled) {
      suggestion(
        {
          key: "audio.musicEnabled",
          label: S.music,
          from: onOff(true),
          to: onOff(false),
          value: false,
          confidence: "low",
          why: T.why.noMusic,
        },
        out,
      );
    }
  }

  const grade = gradeOf(a.look.grade);
  const current = gradeOf(channel.style.brand?.colorGrade);
  if (grade !== current) {
    suggestion(
      {
        key: "brand.colorGrade",
        label: S.grade,
        from: label(L.grade, current),
        to: label(L.grade, grade),
        value: grade,
        confidence: a.look.confidence,
        why: T.why.grade(Math.round(a.look.saturation * 100), Math.round(a.look.contrast)),
      },
      out,
    );
  }
  return out;
}

const SUBTITLE_KEYS: Partial<Record<SuggestionKey, string>> = {
  "subtitle.position": "position",
  "subtitle.size": "size",
  "subtitle.color": "color",
  "subtitle.outline": "outline",
  "subtitle.outlineColor": "outlineColor",
  "subtitle.boxColor": "boxColor",
};

/**
 * The channel with the chosen suggestions in it: captions into the style's subtitle, silence
 * into the rules (a length also as the current cut level's `silenceSec` tweak, dropped when it
 * is the level's own value), music into the channel's audio, the grade into the brand.
 */
export function applySuggestions(channel: Channel, chosen: readonly Suggestion[]): Channel {
  const subtitle: Open = { ...channel.style.subtitle };
  const rules: Open = { ...channel.rules };
  const audio: Open = isJsonRecord(channel.audio) ? { ...channel.audio } : {};
  const brand: Open = { ...channel.style.brand };
  let touched = { subtitle: false, rules: false, audio: false, brand: false };
  for (const s of chosen) {
    const field = SUBTITLE_KEYS[s.key];
    if (field) {
      subtitle[field] = field === "size" ? clamp(Number(s.value), 40, 120) : s.value;
      touched = { ...touched, subtitle: true };
    } else if (s.key === "rules.removeSilence") {
      rules.removeSilence = s.value === true;
      touched = { ...touched, rules: true };
    } else if (s.key === "rules.silenceThresholdSec") {
      const sec = Number(s.value);
      rules.silenceThresholdSec = sec;
      const level = isLevel(rules.cutLevel) ? rules.cutLevel : 2;
      const tweaks: Open = isJsonRecord(rules.cutTweaks) ? { ...rules.cutTweaks } : {};
      if (Math.abs(sec - tightnessLevel(level).params.silenceSec) < 1e-9) delete tweaks.silenceSec;
      else tweaks.silenceSec = sec;
      if (Object.keys(tweaks).length > 0) rules.cutTweaks = tweaks;
      else delete rules.cutTweaks;
      touched = { ...touched, rules: true };
    } else if (s.key === "audio.musicEnabled") {
      audio.musicEnabled = s.value === true;
      touched = { ...touched, audio: true };
    } else if (s.key === "audio.musicVolume") {
      audio.musicVolume = Number(s.value);
      touched = { ...touched, audio: true };
    } else if (s.key === "brand.colorGrade") {
      brand.colorGrade = String(s.value);
      touched = { ...touched, brand: true };
    }
  }
  return {
    ...channel,
    ...(touched.rules ? { rules: rules as Channel["rules"] } : {}),
    ...(touched.audio ? { audio } : {}),
    style:
      touched.subtitle || touched.brand
        ? {
            ...channel.style,
            ...(touched.subtitle ? { subtitle: subtitle as Channel["style"]["subtitle"] } : {}),
            ...(touched.brand ? { brand: brand as Channel["style"]["brand"] } : {}),
          }
        : channel.style,
  };
}

const SUGGESTION_KEYS: readonly string[] = [
  "subtitle.position",
  "subtitle.size",
  "subtitle.color",
  "subtitle.outline",
  "subtitle.outlineColor",
  "subtitle.boxColor",
  "rules.removeSilence",
  "rules.silenceThresholdSec",
  "audio.musicEnabled",
  "audio.musicVolume",
  "brand.colorGrade",
];

const isSuggestion = (value: unknown): value is Suggestion =>
  isJsonRecord(value) && SUGGESTION_KEYS.includes(value.key as string) && "value" in value;

/** `applySuggestions` for a list handed over as it came: anything but a suggestion is ignored. */
export function applyReferences(channel: Channel, chosen: readonly unknown[]): Channel {
  return applySuggestions(channel, chosen.filter(isSuggestion));
}
