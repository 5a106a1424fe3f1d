// A clip's colour settings: reading what is stored, the presets and looks the section offers, and
// the automatic adjustment from measured footage. Settings equal to the defaults are stored as no
// `color` at all, so an untouched clip never differs from one that was reset.
import type { ClipColorRecord } from "../project/records";
import type { Channel, Clip, Project } from "../project/types";
import { scenePlansOf } from "../output/plan";
import { boardScenes } from "../edl/voiceover";
import { thFinish } from "../../i18n/thFinish";
import { isJsonRecord, type JsonRecord } from "../json/record";

const T = thFinish.color;

export interface ClipColor {
  preset?: string;
  brightness: number;
  contrast: number;
  saturation: number;
  temperature: number;
  sharpness: number;
  look?: string;
  strength?: number;
  vignette?: boolean;
  grain?: boolean;
}

export type ColorSlider = "brightness" | "contrast" | "saturation" | "temperature" | "sharpness";

export const COLOR_SLIDERS: readonly { id: ColorSlider; label: string; min: number }[] = [
  { id: "brightness", label: T.sliders.brightness, min: -100 },
  { id: "contrast", label: T.sliders.contrast, min: -100 },
  { id: "saturation", label: T.sliders.saturation, min: -100 },
  { id: "temperature", label: T.sliders.temperature, min: -100 },
  { id: "sharpness", label: T.sliders.sharpness, min: 0 },
];

type Values = Pick<ClipColor, ColorSlider>;

export const COLOR_PRESETS: readonly ({ id: string; label: string } & Values)[] = [
  { id: "normal", label: T.presetNames.normal, brightness: 0, contrast: 0, saturation: 0, temperature: 0, sharpness: 0 },
  { id: "food", label: T.presetNames.food, brightness: 6, contrast: 14, saturation: 30, temperature: 25, sharpness: 30 },
  { id: "warm", label: T.presetNames.warm, brightness: 0, contrast: 4, saturation: 10, temperature: 45, sharpness: 0 },
  { id: "vivid", label: T.presetNames.vivid, brightness: 4, contrast: 16, saturation: 40, temperature: 0, sharpness: 20 },
  { id: "cool", label: T.presetNames.cool, brightness: 0, contrast: 6, saturation: 4, temperature: -40, sharpness: 0 },
  { id: "film", label: T.presetNames.film, brightness: 0, contrast: 10, saturation: -22, temperature: 15, sharpness: 0 },
  { id: "mono", label: T.presetNames.mono, brightness: 0, contrast: 18, saturation: -100, temperature: 0, sharpness: 10 },
]; // prettier-ignore

const LOOK_IDS = [
  "glow",
  "peach",
  "teal_orange",
  "vhs",
  "night",
  "moody",
  "golden",
  "airy",
] as const;

export const BUILTIN_LOOKS: readonly { id: string; label: string; tip: string }[] = LOOK_IDS.map(
  (id) => ({ id, ...T.looks[id] }),
);

export const LUT_LOOK = /^lut:[0-9a-f]{32}$/;
export const LUT_ID = /^[0-9a-f]{32}$/;

const DEFAULTS: Values = {
  brightness: 0,
  contrast: 0,
  saturation: 0,
  temperature: 0,
  sharpness: 0,
};

const clampInt = (v: unknown, lo: number, hi: number, dflt: number) =>
  typeof v === "number" && Number.isFinite(v) ? Math.min(hi, Math.max(lo, Math.round(v))) : dflt;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function isLook(value: unknown): value is string {
  return (
    typeof value === "string" && (BUILTIN_LOOKS.some((l) => l.id === value) || LUT_LOOK.test(value))
  );
}

/** The stored colour read: every value clamped to its range, unknown looks dropped. */
export function clipColor(value: ClipColorRecord | undefined): ClipColor {
  const v = value ?? {};
  const out: ClipColor = {
    brightness: clampInt(v.brightness, -100, 100, 0),
    contrast: clampInt(v.contrast, -100, 100, 0),
    saturation: clampInt(v.saturation, -100, 100, 0),
    temperature: clampInt(v.temperature, -100, 100, 0),
    sharpness: clampInt(v.sharpness, 0, 100, 0),
  };
  if (v.preset) out.preset = v.preset;
  if (isLook(v.look)) {
    out.look = v.look;
    const strength = clampInt(v.strength, 0, 100, 100);
    if (strength !== 100) out.strength = strength;
  }
  if (v.vignette === true) out.vignette = true;
  if (v.grain === true) out.grain = true;
  return out;
}

export function isDefaultColor(color: ClipColor): boolean {
  return (
    (Object.keys(DEFAULTS) as ColorSlider[]).every((k) => color[k] === 0) &&
    !color.look &&
    !color.vignette &&
    !color.grain
  );
}

/** The clip with its colour stored, or with no `color` at all when it is the default. */
export function withColor(clip: Clip, color: ClipColor): Clip {
  const next = { ...clip };
  const clean = clipColor(color);
  if (isDefaultColor(clean)) delete next.color;
  else next.color = clean;
  return next;
}

/** Keeps the look, its strength, the vignette and the grain; everything else from the values. */
function keepFinish(color: ClipColor, values: Values, preset: string): ClipColor {
  const out: ClipColor = { ...values, preset };
  if (color.look) out.look = color.look;
  if (color.strength !== undefined) out.strength = color.strength;
  if (color.vignette) out.vignette = true;
  if (color.grain) out.grain = true;
  return out;
}

export function applyPreset(color: ClipColor, id: string): ClipColor {
  const preset = COLOR_PRESETS.find((p) => p.id === id);
  if (!preset) return color;
  const { brightness, contrast, saturation, temperature, sharpness } = preset;
  return keepFinish(color, { brightness, contrast, saturation, temperature, sharpness }, id);
}

/** A look chosen, or none: choosing none also forgets its strength. */
export function setLook(color: ClipColor, look: string | undefined): ClipColor {
  const out = { ...color };
  if (look && isLook(look)) out.look = look;
  else {
    delete out.look;
    delete out.strength;
  }
  return out;
}

export interface LutPreview {
  table: number[][];
  matrix: number[];
}

/** A look the channel imported: its id and name, the stored file, and how the page previews it. */
export interface ChannelLut {
  id: string;
  name: string;
  path?: string;
  preview?: LutPreview;
}

const numbers = (v: unknown, length: number): v is number[] =>
  Array.isArray(v) && v.length === length && v.every((x) => typeof x === "number" && Number.isFinite(x)); // prettier-ignore

function lutPreview(v: unknown): LutPreview | undefined {
  if (!isJsonRecord(v) || !Array.isArray(v.table) || v.table.length !== 3) return undefined;
  if (!v.table.every((c) => numbers(c, 17)) || !numbers(v.matrix, 20)) return undefined;
  return { table: (v.table as number[][]).map((c) => [...c]), matrix: [...v.matrix] };
}

export function channelLuts(channel: Channel): ChannelLut[] {
  const raw = (channel as JsonRecord).luts;
  if (!Array.isArray(raw)) return [];
  return raw.flatMap((l): ChannelLut[] => {
    if (!isJsonRecord(l) || typeof l.id !== "string" || !LUT_ID.test(l.id)) return [];
    if (typeof l.name !== "string") return [];
    const preview = lutPreview(l.preview);
    return [
      {
        id: l.id,
        name: l.name,
        ...(typeof l.path === "string" && l.path ? { path: l.path } : {}),
        ...(preview ? { preview } : {}),
      },
    ];
  });
}

/** The preview tables of the channel's imported looks, keyed by the look value a clip stores. */
export function channelLookTables(channel: Channel): Record<string, LutPreview> {
  return Object.fromEntries(
    channelLuts(channel).flatMap((l) => (l.preview ? [[`lut:${l.id}`, l.preview]] : [])),
  );
}

/** The channel with the imported look added (replacing one with the same id). */
export function withLut(channel: Channel, lut: ChannelLut): Channel {
  return { ...channel, luts: [...channelLuts(channel).filter((l) => l.id !== lut.id), lut] };
}

export function withoutLut(channel: Channel, id: string): Channel {
  return { ...channel, luts: channelLuts(channel).filter((l) => l.id !== id) };
}

// ---------------------------------------------------------------------------------------------
// Automatic colour

export interface SampleRange {
  path: string;
  start: number;
  end: number;
}

/**
 * The footage the clip shows: a voice-over clip's scene pictures (their first seconds), else every
 * board range mapped to its file through the footage item's id or content hash.
 */
export function colorSampleRanges(project: Project, clip: Clip): SampleRange[] {
  const byId = new Map<string, string>();
  for (const item of project.footage) {
    const path = item.media?.path;
    if (!path) continue;
    byId.set(item.id, path);
    if (item.media.hash) byId.set(item.media.hash, path);
  }
  if (clip.voiceover) {
    const out: SampleRange[] = [];
    for (const scene of boardScenes(clip.voiceover)) {
      const visual = scene.visual ?? scene.shots?.[0]?.visual;
      const item = visual ? project.footage.find((f) => f.id === visual.clipId) : undefined;
      const path = item?.media?.path;
      if (!path) continue;
      const length = item.media.durationSec > 0 ? item.media.durationSec : 3;
      out.push({ path, start: 0, end: Math.max(0.5, Math.min(3, length)) });
    }
    return out;
  }
  const out: SampleRange[] = [];
  for (const plan of scenePlansOf(clip)) {
    for (const r of plan.ranges) {
      const path = byId.get(r.source);
      if (path && r.end > r.start) out.push({ path, start: r.start, end: r.end });
    }
  }
  return out;
}

/** Six points spread over the ranges' total length, point i at (i + 0.5) / 6 of it. */
export function colorSamplePoints(ranges: readonly SampleRange[]): { path: string; at: number }[] {
  const total = ranges.reduce((s, r) => s + (r.end - r.start), 0);
  if (total <= 0) return [];
  const out: { path: string; at: number }[] = [];
  for (let i = 0; i < 6; i++) {
    let left = ((i + 0.5) / 6) * total;
    for (const r of ranges) {
      const length = r.end - r.start;
      if (left <= length) {
        out.push({ path: r.path, at: Math.round((r.start + left) * 100) / 100 });
        break;
      }
      left -= length;
    }
  }
  return out;
}

export interface MeasuredColor {
  brightness: number;
  contrast: number;
  saturation: number;
  warmth: number;
}

/** The settings that bring the measured footage toward a bright, clean, slightly warm picture. */
export function autoColor(measured: MeasuredColor, current: ClipColor): ClipColor {
  const { brightness: b, contrast: c, saturation: s, warmth: w } = measured;
  const contrastGain = clamp(1 + (55 / Math.max(8, c) - 1) * 0.6, 0.85, 1.3);
  const saturationGain = clamp(1 + (0.36 / Math.max(0.04, s) - 1) * 0.7, 0.85, 1.5);
  const temperature =
    w < 8
      ? clamp(((8 - w) / 0.29) * 0.5, 0, 30)
      : w > 45
        ? clamp(((45 - w) / 0.29) * 0.5, -15, 0)
        : 0;
  const values: Values = {
    brightness: Math.round(clamp(((120 - b) / 0.445) * 0.6, -35, 35)),
    contrast: Math.round(clamp(((contrastGain - 1) / 0.4) * 100, -30, 60)),
    saturation: Math.round(clamp((saturationGain - 1) * 100, -5, 50)),
    temperature: Math.round(temperature) || 0,
    sharpness: c < 45 || s < 0.25 ? 15 : 5,
  };
  return keepFinish(current, values, "auto");
}

/** "+12" for positive values of signed sliders. */
export function sliderText(id: ColorSlider, value: number): string {
  return id !== "sharpness" && value > 0 ? `+${value}` : String(value);
}
