// The settings that apply to one project (and clip): the clip's top-up wins over the project's
// override, which wins over the channel, which wins over the built-in default. Each value keeps
// the layer that supplied it so screens can say where it comes from.
import type { Channel, Clip, Project, Ratio, Speaker } from "../project/types";
import { isJsonRecord, type JsonRecord } from "../json/record";

export type SettingSource = "clip" | "project" | "channel" | "default";

export const SETTING_SOURCE_LABELS: Record<SettingSource, string> = {
  clip: "เฉพาะคลิปนี้",
  project: "จากโปรเจกต์",
  channel: "จากช่อง",
  default: "ค่าเริ่มต้น",
};

export interface Effective<T> {
  value: T;
  source: SettingSource;
}

export interface EffectiveSettings {
  audience: Effective<string[]>;
  tone: Effective<string[]>;
  masterPrompt: Effective<string>;
  bannedWords: Effective<string>;
  templateId: Effective<string>;
  lengthSec: Effective<number | "auto">;
  ratios: Effective<Ratio[]>;
  speaker: Effective<Speaker>;
  voiceId: Effective<string>;
  voiceSpeed: Effective<string>;
  theme: Effective<string>;
  subtitles: Effective<boolean>;
  coldOpen: Effective<boolean>;
  hookType: Effective<string>;
  /** Notes of the project override and the clip top-up, trimmed, non-empty. */
  notes: string[];
}

type Reader<T> = (value: unknown) => T | undefined;

const RATIOS: readonly Ratio[] = ["9:16", "1:1", "4:5", "16:9"];
const SPEAKERS: readonly Speaker[] = ["self", "ai-voice", "mixed"];

const readText: Reader<string> = (value) =>
  typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;

const readBoolean: Reader<boolean> = (value) => (typeof value === "boolean" ? value : undefined);

/** A list of words; a single text counts as a one-word list. */
const readWords: Reader<string[]> = (value) => {
  if (typeof value === "string") return readText(value) === undefined ? undefined : [value.trim()];
  if (!Array.isArray(value)) return undefined;
  const words = value.flatMap((item) => {
    const text = readText(item);
    return text === undefined ? [] : [text];
  });
  return words.length > 0 ? words : undefined;
};

const readLength: Reader<number | "auto"> = (value) => {
  if (value === "auto") return "auto";
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : undefined;
};

const readRatios: Reader<Ratio[]> = (value) => {
  const list = typeof value === "string" ? [value] : Array.isArray(value) ? value : [];
  const ratios = list.filter((item): item is Ratio => RATIOS.includes(item as Ratio));
  return ratios.length > 0 ? [...new Set(ratios)] : undefined;
};

const readSpeaker: Reader<Speaker> = (value) =>
  SPEAKERS.includes(value as Speaker) ? (value as Speaker) : undefined;

const record = (value: unknown): JsonRecord => (isJsonRecord(value) ? value : {});

function pick<T>(
  reader: Reader<T>,
  fallback: T,
  clip: unknown,
  project: unknown,
  channel: unknown,
): Effective<T> {
  const layers: [SettingSource, unknown][] = [
    ["clip", clip],
    ["project", project],
    ["channel", channel],
  ];
  for (const [source, raw] of layers) {
    const value = reader(raw);
    if (value !== undefined) return { value, source };
  }
  return { value: fallback, source: "default" };
}

export function effectiveSettings(
  channel: Channel | null | undefined,
  project: Project | null | undefined,
  clip?: Clip | null,
): EffectiveSettings {
  const topUp = record(clip?.topUp);
  const override = record(project?.override);
  const profile = record(channel?.profile);
  const style = record(channel?.style);
  const rules = record(channel?.rules);
  const voice = record(channel?.voice);
  const layered = <T>(key: string, reader: Reader<T>, fallback: T, fromChannel: unknown) =>
    pick(reader, fallback, topUp[key], override[key], fromChannel);

  return {
    audience: layered("audience", readWords, [], profile.audience),
    tone: layered("tone", readWords, [], profile.tone),
    masterPrompt: layered("masterPrompt", readText, "", profile.masterPrompt),
    bannedWords: layered("bannedWords", readText, "", profile.bannedWords),
    templateId: layered("templateId", readText, "", channel?.defaultTemplateId),
    lengthSec: layered("lengthSec", readLength, 60, style.defaultLengthSec),
    ratios: layered("ratios", readRatios, ["9:16"], style.defaultRatio),
    speaker: layered("speaker", readSpeaker, "self", undefined),
    voiceId: layered("voiceId", readText, "", voice.voiceId),
    voiceSpeed: layered("voiceSpeed", readText, "normal", voice.speed),
    theme: layered("theme", readText, "minimal-clean", style.theme),
    subtitles: layered("subtitles", readBoolean, true, style.subtitles),
    // The channel's cold-open switch lives with its editing rules.
    coldOpen: layered("coldOpen", readBoolean, true, style.coldOpen ?? rules.coldOpen),
    hookType: layered("hookType", readText, "auto", profile.hookType),
    notes: [override.note, topUp.note].flatMap((note) => {
      const text = readText(note);
      return text === undefined ? [] : [text];
    }),
  };
}
