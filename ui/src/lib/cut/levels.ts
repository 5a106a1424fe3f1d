// The five tightness levels, the level a clip is cut at, the cut options derived from it and the
// plan key that tells whether a board was cut with the current settings.

import type { Channel, Clip, ClipTightness, Open } from "../project/types";
import { HESITATION_SOUNDS } from "../thai";
import type {
  CutOptions,
  CutParams,
  LevelNumber,
  ManualCut,
  SmoothDrop,
  TightnessLevel,
  TrimDrop,
} from "./types";
import { isJsonRecord } from "../json/record";

const LEVEL_4: CutParams = {
  silenceSec: 0.3,
  deadAirSec: 0.12,
  leadPadSec: 0.08,
  tailPadSec: 0.12,
  fillers: "clear",
  stutters: "stutter",
  breaths: false,
  minSegmentSec: 0.3,
  crossfadeMs: 20,
};

export const TIGHTNESS_LEVELS: readonly TightnessLevel[] = [
  {
    level: 1,
    name: "ธรรมชาติ",
    hint: "เก็บจังหวะพูดตามธรรมชาติ ตัดแค่ช่วงเงียบยาวเกิน 1 วิ",
    params: {
      silenceSec: 1,
      deadAirSec: 0,
      leadPadSec: 0.15,
      tailPadSec: 0.25,
      fillers: "none",
      stutters: "off",
      breaths: false,
      minSegmentSec: 0.5,
      crossfadeMs: 40,
    },
  },
  {
    level: 2,
    name: "กระชับ",
    hint: "ตัดช่วงเงียบเกินครึ่งวิ ช่วงหยุดกลางประโยค (เหลือจังหวะหายใจสั้น ๆ) และเสียง เอ่อ/อ่า/อืม ที่พูดแยกออกมา",
    params: {
      silenceSec: 0.5,
      deadAirSec: 0.12,
      leadPadSec: 0.12,
      tailPadSec: 0.18,
      fillers: "clear",
      stutters: "off",
      breaths: false,
      minSegmentSec: 0.4,
      crossfadeMs: 30,
    },
  },
  {
    level: 3,
    name: "ฉับไว",
    hint:
      "สำหรับ TikTok / Reels: ตัดช่วงหยุดเกิน 0.35 วิ เอ่อ/อ่า/อืม และคำที่พูดติดอ่างซ้ำทันที (1–2 คำ)" +
      " · คำอย่าง แบบ และประโยคที่พูดซ้ำ ให้ AI ดูบริบทก่อนตัด",
    params: {
      silenceSec: 0.35,
      deadAirSec: 0.12,
      leadPadSec: 0.1,
      tailPadSec: 0.15,
      fillers: "clear",
      stutters: "stutter",
      breaths: false,
      minSegmentSec: 0.35,
      crossfadeMs: 25,
    },
  },
  {
    level: 4,
    name: "เร็วมาก",
    hint: "แบบ jump-cut: ชิดคำขึ้นอีก ตัดช่วงหยุดเกิน 0.3 วิ · คำติดปากและประโยคที่พูดซ้ำ ให้ AI ดูบริบทก่อนตัด",
    params: LEVEL_4,
  },
  {
    level: 5,
    name: "สั้นสุด",
    hint:
      "เหมือนระดับเร็วมาก แล้วให้ AI ตัดประโยคที่ซ้ำหรือไม่จำเป็นออกจนได้ความยาวที่ตั้งไว้" + " · ประโยคที่ตัดเอากลับได้",
    params: LEVEL_4,
  },
];

export const DEFAULT_LEVEL: LevelNumber = 2;

/** Pads below these clip the attack or the release of a word. */
export const MIN_LEAD_PAD_SEC = 0.05;
export const MIN_TAIL_PAD_SEC = 0.08;

export function isLevel(value: unknown): value is LevelNumber {
  return value === 1 || value === 2 || value === 3 || value === 4 || value === 5;
}

/** The level record of a level number; an unknown level is level 2. */
export function tightnessLevel(level: unknown): TightnessLevel {
  return TIGHTNESS_LEVELS[(isLevel(level) ? level : DEFAULT_LEVEL) - 1]!;
}

const NUMBER_KEYS = [
  "silenceSec",
  "deadAirSec",
  "leadPadSec",
  "tailPadSec",
  "minSegmentSec",
  "crossfadeMs",
] as const;

/** The level's parameters with the valid tweaks laid over them. */
export function levelParams(level: unknown, tweaks?: Open | null): CutParams {
  const params: CutParams = { ...tightnessLevel(level).params };
  if (!tweaks || typeof tweaks !== "object") return params;
  for (const key of NUMBER_KEYS) {
    const v = tweaks[key];
    if (typeof v === "number" && Number.isFinite(v) && v >= 0) params[key] = v;
  }
  if (tweaks.fillers === "none" || tweaks.fillers === "clear") params.fillers = tweaks.fillers;
  const st = tweaks.stutters;
  if (st === "off" || st === "stutter" || st === "restart" || st === "repeat") params.stutters = st;
  if (typeof tweaks.breaths === "boolean") params.breaths = tweaks.breaths;
  return params;
}

/** Channel rules the cut reads (all optional on older documents). */
interface CutRules {
  cutLevel?: unknown;
  cutTweaks?: unknown;
  removeFillers?: unknown;
  removeSilence?: unknown;
  keepLaughter?: unknown;
}

function rulesOf(channel: Channel | null | undefined): CutRules {
  return (channel?.rules ?? {}) as CutRules;
}

const asOpen = (v: unknown): Open | undefined => (isJsonRecord(v) ? v : undefined);

export interface ClipLevel {
  level: LevelNumber;
  params: CutParams;
  /** Where the level came from. */
  from: "clip" | "channel" | "default";
}

/**
 * The level a clip is cut at: its own record's level (with its tweaks), else the channel's level
 * with the channel's tweaks (an absent or unknown channel level is level 2).
 */
export function clipLevel(
  tightness: ClipTightness | null | undefined,
  channel: Channel | null | undefined,
): ClipLevel {
  if (tightness && isLevel(tightness.level)) {
    return {
      level: tightness.level,
      params: levelParams(tightness.level, tightness.tweaks),
      from: "clip",
    };
  }
  const rules = rulesOf(channel);
  const tweaks = asOpen(rules.cutTweaks);
  // The channel's tweaks hold at its level even when that level is missing or unknown (level 2).
  if (isLevel(rules.cutLevel) || rules.cutLevel != null || tweaks) {
    const level = isLevel(rules.cutLevel) ? rules.cutLevel : DEFAULT_LEVEL;
    return { level, params: levelParams(level, tweaks), from: "channel" };
  }
  return { level: DEFAULT_LEVEL, params: levelParams(DEFAULT_LEVEL), from: "default" };
}

/** Source id + ":" + first word + "-" + last word. */
export function cutKeyOf(sourceId: string, firstWord: number, lastWord: number): string {
  return `${sourceId}:${firstWord}-${lastWord}`;
}

// A word span is kept only where it names whole words: the description checks its kinds.
const wholeWords = (span: { firstWord: number; lastWord: number }) =>
  Number.isInteger(span.firstWord) && Number.isInteger(span.lastWord);

/** The manual cuts of a tightness record that name whole words. */
export function manualCutsOf(tightness: ClipTightness | null | undefined): ManualCut[] {
  return (tightness?.manual ?? []).filter(wholeWords);
}

export function smoothDropsOf(tightness: ClipTightness | null | undefined): SmoothDrop[] {
  return (tightness?.smooth?.dropped ?? []).filter(wholeWords);
}

export function trimDropsOf(tightness: ClipTightness | null | undefined): TrimDrop[] {
  return tightness?.trim?.dropped ?? [];
}

/** The key of a manual cut; a sound cut carries its times, which change the plan. */
export function manualKey(cut: ManualCut): string {
  const key = cutKeyOf(cut.sourceId, cut.firstWord, cut.lastWord);
  return cut.sound ? `${key}@${cut.sound.start}-${cut.sound.end}` : key;
}

export interface CutOptionsInput {
  /** The clip's tightness record (keeps, manual cuts, AI drops; its level when it sets one). */
  tightness?: ClipTightness | null;
  channel?: Channel | null;
  /** Cut at this level instead of the clip's (the clip's tweaks then apply only to its own level). */
  level?: LevelNumber;
}

/** The options a board is cut with, from the level and the channel's rules. */
export function cutOptions(input: CutOptionsInput): CutOptions {
  const { tightness, channel } = input;
  const own = clipLevel(tightness, channel);
  const chosen =
    input.level === undefined || input.level === own.level
      ? own
      : { level: input.level, params: levelParams(input.level), from: "clip" as const };
  const { level, params } = chosen;
  const rules = rulesOf(channel);
  return {
    level,
    params,
    leadPadSec: Math.max(MIN_LEAD_PAD_SEC, params.leadPadSec),
    tailPadSec: Math.max(MIN_TAIL_PAD_SEC, params.tailPadSec),
    removeFillers: rules.removeFillers !== false && params.fillers !== "none",
    fillerWords: HESITATION_SOUNDS,
    removeSilence: rules.removeSilence !== false,
    silenceSec: params.silenceSec,
    deadAirSec: params.deadAirSec,
    keepLaughter: rules.keepLaughter === true,
    stutters: params.stutters,
    minSegmentSec: params.minSegmentSec,
    crossfadeMs: params.crossfadeMs,
    wordSafe: true,
    keep: tightness?.keep ?? [],
    smoothDrops: level >= 3 ? smoothDropsOf(tightness) : [],
    manual: manualCutsOf(tightness),
    trimDropped: level === 5 ? trimDropsOf(tightness).map((d) => d.phraseId) : [],
  };
}

/** The cut options of the clip as it stands. */
export function clipCutOptions(clip: Clip, channel: Channel | null | undefined): CutOptions {
  return cutOptions({ tightness: clip.tightness ?? null, channel });
}

/** JSON of everything that shapes a plan; a board whose key differs must be planned again. */
export function planKey(options: CutOptions): string {
  return JSON.stringify({
    level: options.level,
    params: options.params,
    trim: [...options.trimDropped].sort(),
    fillers: options.removeFillers,
    silence: options.removeSilence,
    fillerWords: options.fillerWords,
    smooth: options.smoothDrops.map((d) => cutKeyOf(d.sourceId, d.firstWord, d.lastWord)),
    keep: options.keep,
    manual: options.manual.map(manualKey),
  });
}
