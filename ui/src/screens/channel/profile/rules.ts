// The rules behind the cards of a channel's AI profile, as plain functions over the channel
// document: chip lists, the cutting level and its fine tweaks, the vocabulary fields, the
// spelling-rule preview, and the structure templates with their editor's checks.
import { thProfile } from "../../../i18n/thProfile";
import { isLevel, levelParams, MIN_LEAD_PAD_SEC, MIN_TAIL_PAD_SEC } from "../../../lib/cut/levels";
import type { CutParams, LevelNumber } from "../../../lib/cut/types";
import { makeId } from "../../../lib/project/ids";
import type {
  Beat,
  Channel,
  EditingRules,
  Open,
  StructureTemplate,
} from "../../../lib/project/types";
import {
  parseCorrections,
  parseTermPairs,
  type Correction,
  type TermPair,
} from "../../../lib/review/vocabulary";
import { isJsonRecord } from "../../../lib/json/record";

// ---------------------------------------------------------------------------------------------
// Chips

export const SUGGESTED_AUDIENCES = ["คนทำงานออฟฟิศ", "นักศึกษา", "เจ้าของธุรกิจ SME", "คนรักกาแฟ"];
export const SUGGESTED_TONES = ["เป็นกันเอง", "ตรงประเด็น", "มืออาชีพ", "ตลก", "สร้างแรงบันดาลใจ"];

/** The chips offered: the suggestions, then the chosen values that are not among them. */
export function chipOptions(suggestions: readonly string[], value: readonly string[]): string[] {
  return [...new Set([...suggestions, ...value])];
}

export function toggleChip(value: readonly string[], chip: string): string[] {
  return value.includes(chip) ? value.filter((v) => v !== chip) : [...value, chip];
}

/** The list with a typed chip added (trimmed; blank or already there changes nothing). */
export function addChip(value: readonly string[], typed: string): string[] {
  const text = typed.trim();
  return text === "" || value.includes(text) ? [...value] : [...value, text];
}

// ---------------------------------------------------------------------------------------------
// Cutting level and tweaks

/** The keys of the cutting parameters that tweaks may set. */
export type TweakKey = keyof CutParams;
export type CutTweaks = Partial<CutParams>;

/** The channel's cutting level; anything but 1 to 5 counts as 2. */
export function channelCutLevel(rules: Open | undefined): LevelNumber {
  return isLevel(rules?.cutLevel) ? rules.cutLevel : 2;
}

/** Stored tweaks, when they are an object. */
export function storedTweaks(value: unknown): CutTweaks | undefined {
  return isJsonRecord(value) ? (value as CutTweaks) : undefined;
}

const same = (a: unknown, b: unknown) =>
  typeof a === "number" && typeof b === "number" ? Math.abs(a - b) < 1e-9 : a === b;

/**
 * The tweaks after a change: merged into the previous ones, every key left out whose value is the
 * level's own; nothing left gives no tweaks.
 */
export function mergeTweaks(
  level: LevelNumber,
  previous: CutTweaks | undefined,
  change: CutTweaks,
): CutTweaks | undefined {
  const own = levelParams(level);
  const merged: Record<string, unknown> = { ...previous, ...change };
  for (const key of Object.keys(merged)) {
    if (merged[key] === undefined || same(merged[key], own[key as TweakKey])) delete merged[key];
  }
  return Object.keys(merged).length > 0 ? (merged as CutTweaks) : undefined;
}

/** The level's silence length with the tweaks over it. */
export function silenceOf(level: unknown, tweaks: CutTweaks | undefined): number {
  return levelParams(level, tweaks as Open | undefined).silenceSec;
}

/** The rules at a new level: its tweaks gone, the silence threshold the level's. */
export function rulesAtLevel(rules: EditingRules, level: LevelNumber): EditingRules {
  const next: EditingRules = {
    ...rules,
    cutLevel: level,
    silenceThresholdSec: silenceOf(level, undefined),
  };
  delete next.cutTweaks;
  return next;
}

/** The rules with new tweaks (none removes them) and the silence threshold they give. */
export function rulesWithTweaks(rules: EditingRules, tweaks: CutTweaks | undefined): EditingRules {
  const level = channelCutLevel(rules);
  const next: EditingRules = { ...rules, silenceThresholdSec: silenceOf(level, tweaks) };
  if (tweaks) next.cutTweaks = tweaks;
  else delete next.cutTweaks;
  return next;
}

/** A number field of the fine tweaks: its key, label, range (in stored units) and display scale. */
export interface TweakField {
  key: "silenceSec" | "leadPadSec" | "tailPadSec" | "minSegmentSec" | "crossfadeMs";
  name: string;
  unit: string;
  min: number;
  max: number;
  step: number;
  /** Shown value = stored value × scale. */
  scale: number;
}

const L = thProfile.level;
export const TWEAK_FIELDS: readonly TweakField[] = [
  { key: "silenceSec", name: L.silence, unit: L.seconds, min: 0.1, max: 5, step: 0.05, scale: 1 },
  {
    key: "leadPadSec",
    name: L.lead,
    unit: L.ms,
    min: MIN_LEAD_PAD_SEC,
    max: 0.5,
    step: 0.01,
    scale: 1000,
  },
  {
    key: "tailPadSec",
    name: L.tail,
    unit: L.ms,
    min: MIN_TAIL_PAD_SEC,
    max: 0.5,
    step: 0.01,
    scale: 1000,
  },
  {
    key: "minSegmentSec",
    name: L.minSegment,
    unit: L.seconds,
    min: 0,
    max: 2,
    step: 0.05,
    scale: 1,
  },
  { key: "crossfadeMs", name: L.crossfade, unit: L.ms, min: 0, max: 200, step: 5, scale: 1 },
];

const round3 = (x: number) => Math.round(x * 1000) / 1000;

/** What a field shows for a stored value: times its scale, to three decimals; pads at least their minimum. */
export function tweakShown(field: TweakField, value: number): string {
  const floor = field.key === "leadPadSec" || field.key === "tailPadSec" ? field.min : -Infinity;
  return String(round3(Math.max(floor, value) * field.scale));
}

/** The stored value a typed text stands for, or nothing when it is blank, not a number or out of range. */
export function tweakAccepted(field: TweakField, text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const shown = Number(text);
  if (!Number.isFinite(shown)) return undefined;
  const value = Math.round((shown / field.scale) * 1e6) / 1e6;
  return value >= field.min - 1e-9 && value <= field.max + 1e-9 ? value : undefined;
}

// ---------------------------------------------------------------------------------------------
// Vocabulary and spelling

/** "คำที่พูดบ่อย": split at commas and line breaks, trimmed, each word once. */
export function vocabularyFromText(text: string): string[] {
  return [
    ...new Set(
      text
        .split(/[,\n\r]+/)
        .map((w) => w.trim())
        .filter(Boolean),
    ),
  ];
}

export function vocabularyOf(rules: Open | undefined): string[] {
  const v = rules?.vocabulary;
  return Array.isArray(v) ? v.filter((w): w is string => typeof w === "string") : [];
}

export function translitOf(rules: Open | undefined): Record<string, string> {
  const map = rules?.translit;
  if (!map || typeof map !== "object" || Array.isArray(map)) return {};
  const out: Record<string, string> = {};
  for (const [from, to] of Object.entries(map as Record<string, unknown>)) {
    if (typeof to === "string") out[from] = to;
  }
  return out;
}

export function translitText(map: Readonly<Record<string, string>>): string {
  return Object.entries(map)
    .map(([from, to]) => `${from} = ${to}`)
    .join("\n");
}

/** Lines "from = to", "from → to" or "from -> to" with something on the left; the right may be empty. */
export function translitFromText(text: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const line of text.split(/\r?\n/)) {
    const m = /^(.*?)\s*(?:->|→|=)\s*(.*)$/.exec(line.trim());
    if (!m) continue;
    const from = m[1]!.trim();
    if (from) out[from] = m[2]!.trim();
  }
  return out;
}

export interface SpellingPreview {
  corrections: Correction[];
  pairs: TermPair[];
}

export function spellingPreview(text: string): SpellingPreview {
  return { corrections: parseCorrections(text), pairs: parseTermPairs(text) };
}

// ---------------------------------------------------------------------------------------------
// Structure templates

export const BEAT_COLOURS = [
  "#7C3AED",
  "#3B82F6",
  "#06B6D4",
  "#10B981",
  "#F59E0B",
  "#E11D48",
  "#EC4899",
  "#64748B",
] as const;

const KIND_COLOURS: Readonly<Record<string, string>> = {
  hook: "#7C3AED",
  question: "#7C3AED",
  point: "#3B82F6",
  result: "#3B82F6",
  case: "#06B6D4",
  answer: "#06B6D4",
  closer: "#E11D48",
  problem: "#F59E0B",
  solution: "#10B981",
};

/** A beat of a template as the editor keeps it (its length may be NaN while the field is blank). */
export interface TemplateBeat extends Beat {
  purpose?: string;
  color?: string;
}

export function beatColour(beat: Pick<TemplateBeat, "kind" | "color">): string {
  return beat.color || KIND_COLOURS[beat.kind] || "#64748B";
}

const beatsOf = (t: StructureTemplate) => t.beats as TemplateBeat[];

/** The sum of the beat lengths that are finite numbers. */
export function beatsTotal(beats: readonly Beat[]): number {
  return beats.reduce((sum, b) => (Number.isFinite(b.durationSec) ? sum + b.durationSec : sum), 0);
}

/** Segment widths (percent) of the beat bar, and the target marker's place when there is a target. */
export function beatBar(
  beats: readonly Beat[],
  target?: number,
): { widths: number[]; marker?: number } {
  const total = beatsTotal(beats);
  const hasTarget = target !== undefined && Number.isFinite(target) && target > 0;
  const scale = Math.max(total, hasTarget ? target : 0);
  const widths = beats.map((b) =>
    scale > 0 && Number.isFinite(b.durationSec) ? (b.durationSec / scale) * 100 : 0,
  );
  return hasTarget ? { widths, marker: Math.min(100, (target / scale) * 100) } : { widths };
}

export type FitTag = { kind: "fits" } | { kind: "over" | "short"; by: number };

/** How the total sits against the target: within max(2, 10 %) fits; none without a target. */
export function fitTag(total: number, target: number): FitTag | undefined {
  if (!Number.isFinite(target) || target <= 0) return undefined;
  const d = total - target;
  if (Math.abs(d) <= Math.max(2, target * 0.1)) return { kind: "fits" };
  return { kind: d > 0 ? "over" : "short", by: Math.round(Math.abs(d) * 10) / 10 };
}

/** The summary line of a list entry: its own, else every beat as "<label> <n> วิ". */
export function templateSummary(t: StructureTemplate): string {
  if (t.summary) return t.summary;
  return t.beats.map((b) => thProfile.templates.beat(b.label, b.durationSec)).join(" · ");
}

const T = thProfile.templates;

/** "เทมเพลตใหม่ <n>" with the smallest n from 1 that no template is named. */
export function newTemplateName(templates: readonly StructureTemplate[]): string {
  const names = new Set(templates.map((t) => t.name));
  let n = 1;
  while (names.has(T.newName(n))) n++;
  return T.newName(n);
}

const newBeat = (
  kind: string,
  label: string,
  durationSec: number,
  purpose?: string,
): TemplateBeat => ({
  id: makeId("b"),
  kind,
  label,
  durationSec,
  ...(purpose ? { purpose } : {}),
});

export function newTemplate(templates: readonly StructureTemplate[]): StructureTemplate {
  const b = T.newBeats;
  return {
    id: makeId("tpl"),
    name: newTemplateName(templates),
    approxSec: 30,
    beats: [
      newBeat("hook", b.hook.label, 4, b.hook.purpose),
      newBeat("point", b.point.label, 20, b.point.purpose),
      newBeat("closer", b.closer.label, 6, b.closer.purpose),
    ],
  };
}

/** A deep copy with new ids, not learned, named "<name> (สำเนา)" or "(สำเนา <k>)" with the smallest free k. */
export function duplicateTemplate(
  t: StructureTemplate,
  templates: readonly StructureTemplate[],
): StructureTemplate {
  const names = new Set(templates.map((x) => x.name));
  let k = 1;
  while (names.has(T.copyName(t.name, k))) k = k < 2 ? 2 : k + 1;
  const copy: StructureTemplate = structuredClone(t);
  copy.id = makeId("tpl");
  copy.name = T.copyName(t.name, k);
  delete copy.learned;
  copy.beats = beatsOf(copy).map((b) => ({ ...b, id: makeId("b") }));
  return copy;
}

/** The beat "ช่วงที่ <n+1>" appended: a 5-second point with no purpose. */
export function addBeat(beats: readonly TemplateBeat[]): TemplateBeat[] {
  return [...beats, newBeat("point", thProfile.editor.addedBeat(beats.length + 1), 5)];
}

export function moveBeat(
  beats: readonly TemplateBeat[],
  index: number,
  by: -1 | 1,
): TemplateBeat[] {
  const other = index + by;
  if (other < 0 || other >= beats.length) return [...beats];
  const next = [...beats];
  [next[index], next[other]] = [next[other]!, next[index]!];
  return next;
}

export function removeBeat(beats: readonly TemplateBeat[], index: number): TemplateBeat[] {
  return beats.length <= 1 ? [...beats] : beats.filter((_, i) => i !== index);
}

/** The editor's problems, in the order they are told. */
export function templateProblems(draft: StructureTemplate): string[] {
  const P = thProfile.editor.problems;
  const out: string[] = [];
  if (draft.name.trim() === "") out.push(P.name);
  if (draft.beats.length === 0) out.push(P.beats);
  if (draft.beats.some((b) => b.label.trim() === "")) out.push(P.labels);
  if (draft.beats.some((b) => !Number.isFinite(b.durationSec) || b.durationSec < 1))
    out.push(P.lengths);
  if (!Number.isFinite(draft.approxSec) || draft.approxSec <= 0) out.push(P.target);
  return out;
}

/** The channel with the draft saved: the name trimmed, no fixed summary, replaced by id or appended. */
export function withTemplateSaved(
  channel: Channel,
  draft: StructureTemplate,
  makeDefault: boolean,
): Channel {
  const saved: StructureTemplate = { ...draft, name: draft.name.trim() };
  delete saved.summary;
  const list = channel.structureTemplates;
  const at = list.findIndex((t) => t.id === saved.id);
  const templates = at >= 0 ? list.map((t, i) => (i === at ? saved : t)) : [...list, saved];
  return {
    ...channel,
    structureTemplates: templates,
    defaultTemplateId: makeDefault ? saved.id : channel.defaultTemplateId,
  };
}

/** The channel without the template; the default moves to the first left. The last one stays. */
export function withTemplateRemoved(channel: Channel, id: string): Channel {
  if (channel.structureTemplates.length <= 1) return channel;
  const templates = channel.structureTemplates.filter((t) => t.id !== id);
  return {
    ...channel,
    structureTemplates: templates,
    defaultTemplateId:
      channel.defaultTemplateId === id ? (templates[0]?.id ?? "") : channel.defaultTemplateId,
  };
}
