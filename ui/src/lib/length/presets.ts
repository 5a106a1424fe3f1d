// Length presets of a brief, their target seconds, and whether a length fits a target.
import type { Brief, LengthPreset } from "../project/types";

export const LENGTH_PRESETS: readonly LengthPreset[] = [15, 30, 60, 90, "custom", "auto"];
const NUMERIC_PRESETS = [15, 30, 60, 90] as const;

/** Target seconds of a preset: none for `auto`, the custom seconds when positive, else the preset. */
export function presetTargetSec(preset: LengthPreset, customLengthSec?: number): number | null {
  if (preset === "auto") return null;
  if (preset === "custom") {
    return typeof customLengthSec === "number" && customLengthSec > 0 ? customLengthSec : null;
  }
  return preset;
}

export function briefTargetSec(
  brief: Pick<Brief, "lengthPreset" | "customLengthSec">,
): number | null {
  return presetTargetSec(brief.lengthPreset, brief.customLengthSec);
}

/** 15, 30, 60 and 90 are presets; any other length is `custom` with those seconds. */
export function presetFromSeconds(seconds: number): {
  lengthPreset: LengthPreset;
  customLengthSec?: number;
} {
  const preset = NUMERIC_PRESETS.find((value) => value === seconds);
  return preset !== undefined
    ? { lengthPreset: preset }
    : { lengthPreset: "custom", customLengthSec: seconds };
}

/** How far a length may stray from its target and still fit. */
export function lengthToleranceSec(targetSec: number): number {
  return Math.max(2, targetSec * 0.1);
}

export type LengthCheck = "none" | "over" | "short" | "fit";

export function checkLength(lengthSec: number, targetSec: number | null | undefined): LengthCheck {
  if (targetSec === null || targetSec === undefined || !(targetSec > 0)) return "none";
  const tolerance = lengthToleranceSec(targetSec);
  if (lengthSec > targetSec + tolerance) return "over";
  if (lengthSec < targetSec - tolerance) return "short";
  return "fit";
}
