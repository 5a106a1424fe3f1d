// The file settings of renders and exports: allowed values, the channel's defaults with a clip's
// overrides, platform presets, frame sizes, frame rates and the size estimate.

import type { Ratio } from "../project/types";
import { thEdit } from "../../i18n/thEdit";
import { RATE_RULE } from "./rateRule.gen";
import { isJsonRecord } from "../json/record";

export type Resolution = 720 | 1080 | 1440 | 2160;
export type FpsSetting = 24 | 25 | 30 | 50 | 60 | "source";
export type Quality = "small" | "standard" | "high";
export type Codec = "h264" | "hevc";

export interface ExportSettings {
  resolution: Resolution;
  fps: FpsSetting;
  quality: Quality;
  codec: Codec;
}

export const RESOLUTIONS: readonly Resolution[] = [720, 1080, 1440, 2160];
export const FPS_SETTINGS: readonly FpsSetting[] = [24, 25, 30, 50, 60, "source"];
export const QUALITIES: readonly Quality[] = ["small", "standard", "high"];
export const CODECS: readonly Codec[] = ["h264", "hevc"];

export const DEFAULT_EXPORT_SETTINGS: Readonly<ExportSettings> = {
  resolution: 1080,
  fps: 30,
  quality: "standard",
  codec: "h264",
};

/** The valid fields of a stored settings value (anything else is ignored field by field). */
export function validExportFields(value: unknown): Partial<ExportSettings> {
  if (!isJsonRecord(value)) return {};
  const out: Partial<ExportSettings> = {};
  if (RESOLUTIONS.includes(value.resolution as Resolution))
    out.resolution = value.resolution as Resolution;
  if (FPS_SETTINGS.includes(value.fps as FpsSetting)) out.fps = value.fps as FpsSetting;
  if (QUALITIES.includes(value.quality as Quality)) out.quality = value.quality as Quality;
  if (CODECS.includes(value.codec as Codec)) out.codec = value.codec as Codec;
  return out;
}

/** Defaults, then the channel's valid fields, then the clip's. */
export function effectiveExportSettings(channel: unknown, clip: unknown): ExportSettings {
  return { ...DEFAULT_EXPORT_SETTINGS, ...validExportFields(channel), ...validExportFields(clip) };
}

/** The clip's fields that differ from what the channel alone gives. */
export function exportSettingsOverrides(channel: unknown, clip: unknown): (keyof ExportSettings)[] {
  const base = effectiveExportSettings(channel, undefined);
  const own = validExportFields(clip);
  return (Object.keys(own) as (keyof ExportSettings)[]).filter((k) => own[k] !== base[k]);
}

export interface ExportPreset extends ExportSettings {
  id: "tiktok" | "reels" | "shorts" | "youtube";
  label: string;
  note: string;
}

export const EXPORT_PRESETS: readonly ExportPreset[] = [
  {
    id: "tiktok",
    label: "TikTok",
    resolution: 1080,
    fps: 30,
    quality: "standard",
    codec: "h264",
    note: thEdit.output.presetNotes.tiktok,
  },
  {
    id: "reels",
    label: "Reels",
    resolution: 1080,
    fps: 30,
    quality: "standard",
    codec: "h264",
    note: thEdit.output.presetNotes.reels,
  },
  {
    id: "shorts",
    label: "Shorts",
    resolution: 1080,
    fps: "source",
    quality: "high",
    codec: "h264",
    note: thEdit.output.presetNotes.shorts,
  },
  {
    id: "youtube",
    label: "YouTube",
    resolution: 2160,
    fps: "source",
    quality: "high",
    codec: "h264",
    note: thEdit.output.presetNotes.youtube,
  },
];

/** Whether a preset's four settings are the effective ones. */
export function presetActive(preset: ExportPreset, settings: ExportSettings): boolean {
  return (["resolution", "fps", "quality", "codec"] as const).every(
    (k) => preset[k] === settings[k],
  );
}

export interface FrameSize {
  width: number;
  height: number;
}

const PRESET_FRAMES: Readonly<Record<Ratio, FrameSize>> = {
  "9:16": { width: 1080, height: 1920 },
  "1:1": { width: 1080, height: 1080 },
  "4:5": { width: 1080, height: 1350 },
  "16:9": { width: 1920, height: 1080 },
};

const even = (x: number): number => Math.max(2, Math.round(x / 2) * 2);

/** The frame of a ratio "w:h" with the resolution as its short side. */
export function frameSize(ratio: string, resolution: number = 1080): FrameSize {
  if (resolution === 1080 && ratio in PRESET_FRAMES) return { ...PRESET_FRAMES[ratio as Ratio] };
  const [w, h] = ratio.split(":").map(Number);
  if (!w || !h || w === h) return { width: resolution, height: resolution };
  if (w < h) return { width: resolution, height: even((resolution * h) / w) };
  return { width: even((resolution * w) / h), height: resolution };
}

const COMMON_RATES = [24000 / 1001, 24, 25, 30000 / 1001, 30, 48, 50, 60000 / 1001, 60];

/**
 * A footage rate as the output's: at most 60; the nearest common rate when within 3 % of it
 * (to the millisecond), else the rate rounded to a whole number.
 */
export function snapFps(rate: number): number {
  const r = Math.min(60, rate);
  const nearest = COMMON_RATES.reduce((best, c) =>
    Math.abs(c - r) < Math.abs(best - r) ? c : best,
  );
  if (Math.abs(r - nearest) <= 0.03 * nearest) return Math.round(nearest * 1000) / 1000;
  return Math.max(1, Math.round(r));
}

export interface SizeEstimate {
  bytes: number;
  low: number;
  high: number;
  max: number;
}

/**
 * Peak video rate (kbit/s) of an output: the render's rate cap, by the back end's own rule
 * (`RATE_RULE`, generated from it).
 */
export function peakKbps(o: {
  width: number;
  height: number;
  fps: number;
  quality: Quality;
  codec: Codec;
}): number {
  const rule = RATE_RULE;
  const pixels = Math.max((o.width * o.height) / rule.referencePixels, rule.pixelFloor);
  const a = pixels ** rule.pixelExponent;
  const b =
    Number.isFinite(o.fps) && o.fps > 0
      ? Math.max(o.fps / rule.referenceFps, rule.fpsFloor) ** rule.fpsExponent
      : 1;
  const factor = o.codec === "hevc" ? rule.hevcFactor : 1;
  const steps = Math.round((factor * b * a * rule.baseKbps[o.quality]) / rule.stepKbps);
  return Math.max(steps, rule.floorKbps / rule.stepKbps) * rule.stepKbps;
}

/** The expected size of a render: average, low, high and the peak's. */
export function estimateRenderSize(o: {
  width: number;
  height: number;
  fps: number;
  quality: Quality;
  codec: Codec;
  durationSec: number;
}): SizeEstimate {
  const peak = peakKbps(o);
  const average = 0.35 * peak;
  const bytesAt = (kbps: number) => Math.round((o.durationSec * (kbps + 192) * 1000) / 8);
  return {
    bytes: bytesAt(average),
    low: bytesAt(0.6 * average),
    high: bytesAt(Math.min(peak, 1.6 * average)),
    max: bytesAt(peak),
  };
}

function unitOf(bytes: number): { value: string; unit: "GB" | "MB" | "KB" } {
  if (bytes >= 1e9) return { value: (bytes / 1e9).toFixed(1), unit: "GB" };
  if (bytes >= 1e6)
    return {
      value: bytes >= 1e7 ? String(Math.round(bytes / 1e6)) : (bytes / 1e6).toFixed(1),
      unit: "MB",
    };
  return { value: String(Math.max(1, Math.round(bytes / 1e3))), unit: "KB" };
}

export function formatBytes(bytes: number): string {
  const { value, unit } = unitOf(bytes);
  return `${value} ${unit}`;
}

/** "ราว {low}–{high}", the unit written once when both share it; "ราว {x}" when they read alike. */
export function formatSizeRange(low: number, high: number): string {
  const a = unitOf(low);
  const b = unitOf(high);
  if (a.value === b.value && a.unit === b.unit) return thEdit.output.about(`${a.value} ${a.unit}`);
  if (a.unit === b.unit) return thEdit.output.about(`${a.value}–${b.value} ${b.unit}`);
  return thEdit.output.about(`${a.value} ${a.unit}–${b.value} ${b.unit}`);
}

export function resolutionLabel(resolution: Resolution): string {
  return resolution === 1440 ? "1440p (2K)" : resolution === 2160 ? "4K" : `${resolution}p`;
}

export function qualityLabel(quality: Quality): string {
  return thEdit.output.qualities[quality].label;
}

export function codecLabel(codec: Codec): string {
  return codec === "hevc" ? "HEVC (H.265)" : "H.264";
}
