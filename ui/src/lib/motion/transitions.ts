// Transitions at a clip's scene cuts: the catalogue, the automatic kind of each cut by the
// channel's style, the creator's and the AI's choices per scene, what enters the edit list, and
// the player's preview of a transition.

import type { Transition } from "../../bridge/commands.gen";
import { thEdit } from "../../i18n/thEdit";
import type { ClipFinish } from "../project/records";

export type TransitionKind = Transition["kind"];
export const TRANSITION_KINDS: readonly TransitionKind[] = [
  "punch", "whip", "flash", "dip", "shake", "blur", "fade", "slide",
  "spin", "zoom", "glitch", "leak", "burn", "zoomblur", "fadeblack", "fadewhite",
]; // prettier-ignore

export type TransitionStyle = "off" | "subtle" | "energetic";

export function isTransitionKind(value: unknown): value is TransitionKind {
  return TRANSITION_KINDS.includes(value as TransitionKind);
}

/** A transition's kind read from storage; unknown ids read as `punch`. */
export function transitionKind(value: unknown): TransitionKind {
  return isTransitionKind(value) ? value : "punch";
}

export function transitionText(kind: TransitionKind): { label: string; hint: string } {
  return thEdit.motion.transitions[kind];
}

export function transitionStyle(value: unknown): TransitionStyle {
  return value === "subtle" || value === "energetic" ? value : "off";
}

const SUBTLE_CYCLE: readonly TransitionKind[] = ["punch", "blur", "punch", "leak"];
const ENERGETIC_CYCLE: readonly TransitionKind[] = [
  "whip",
  "punch",
  "flash",
  "whip",
  "shake",
  "punch",
  "zoomblur",
  "burn",
];

/** The transitions' part of a clip's own finish. */
export type TransitionFinish = Pick<
  ClipFinish,
  "transitions" | "transitionKind" | "transitionAt" | "transitionAi"
>;

export interface SceneCut {
  sceneId: string;
  /** Output time of the cut (the scene's start). */
  t: number;
}

/** The starts of every scene after the first that has ranges, inside (0.3, total − 0.1). */
export function cutPoints(
  plans: readonly { sceneId: string; outStart: number; ranges: readonly unknown[] }[],
  total: number,
): SceneCut[] {
  const withRanges = plans.filter((p) => p.ranges.length > 0);
  return withRanges
    .slice(1)
    .filter((p) => p.outStart > 0.3 && p.outStart < total - 0.1)
    .map((p) => ({ sceneId: p.sceneId, t: p.outStart }));
}

export interface PlannedTransition {
  key: string;
  sceneId: string;
  t: number;
  kind: TransitionKind | null;
  auto: TransitionKind | null;
  source: "auto" | "ai" | "own";
  tooClose: boolean;
}

/** The clip's style: its finish's, else the channel's. */
export function effectiveTransitionStyle(
  channelStyle: unknown,
  finish: TransitionFinish | undefined,
): TransitionStyle {
  return transitionStyle(finish?.transitions !== undefined ? finish.transitions : channelStyle);
}

/**
 * One entry per cut: the automatic kind (the finish's one kind, `fadeblack` for a last cut within
 * 8 s of the end, else the style's cycle), a per-scene choice over it, and kept only 0.3 s from
 * the clip's ends and 0.4 s after the previous kept one.
 */
export function planTransitions(
  cuts: readonly SceneCut[],
  style: TransitionStyle,
  finish: TransitionFinish | undefined,
  total: number,
): PlannedTransition[] {
  const fixed = isTransitionKind(finish?.transitionKind) ? finish!.transitionKind : undefined;
  const chosen = finish?.transitionAt ?? {};
  const ai = new Set(finish?.transitionAi ?? []);
  let lastKept = -Infinity;
  return cuts.map((cut, i) => {
    let auto: TransitionKind | null = null;
    if (style !== "off") {
      if (fixed) auto = fixed as TransitionKind;
      else if (cuts.length >= 2 && i === cuts.length - 1 && total - cut.t <= 8) auto = "fadeblack";
      else
        auto = (style === "subtle" ? SUBTLE_CYCLE : ENERGETIC_CYCLE)[
          i % (style === "subtle" ? 4 : 8)
        ]!;
    }
    let kind = auto;
    let source: PlannedTransition["source"] = "auto";
    const own = chosen[cut.sceneId];
    if (own === "none") {
      kind = null;
      source = ai.has(cut.sceneId) ? "ai" : "own";
    } else if (isTransitionKind(own)) {
      kind = own;
      source = ai.has(cut.sceneId) ? "ai" : "own";
    }
    let tooClose = false;
    if (kind) {
      if (cut.t >= 0.3 && cut.t <= total - 0.3 && cut.t - lastKept >= 0.4) lastKept = cut.t;
      else {
        tooClose = true;
        kind = null;
      }
    }
    return {
      key: `tr:${cut.sceneId}`,
      sceneId: cut.sceneId,
      t: cut.t,
      kind,
      auto,
      source,
      tooClose,
    };
  });
}

/** The kept transitions as edit-list entries (strong for the energetic style). */
export function transitionsForEdl(
  planned: readonly PlannedTransition[],
  style: TransitionStyle,
): Transition[] {
  return planned
    .filter((p) => p.kind !== null)
    .map((p) => ({
      at: Math.round(p.t * 1000) / 1000,
      kind: p.kind!,
      strength: style === "energetic" ? "strong" : "subtle",
    }));
}

/** The finish with a scene's transition set (a kind, `none`, or nothing for automatic). */
export function setTransitionChoice<F extends TransitionFinish>(
  finish: F,
  sceneId: string,
  kind: TransitionKind | "none" | undefined,
  fromAi = false,
): F {
  const at = { ...(finish.transitionAt ?? {}) };
  const ai = new Set(finish.transitionAi ?? []);
  if (kind === undefined) {
    delete at[sceneId];
    ai.delete(sceneId);
  } else {
    at[sceneId] = kind;
    if (fromAi) ai.add(sceneId);
    else ai.delete(sceneId);
  }
  const out: F = { ...finish };
  if (Object.keys(at).length) out.transitionAt = at;
  else delete out.transitionAt;
  if (ai.size) out.transitionAi = [...ai].sort();
  else delete out.transitionAi;
  return out;
}

/** The transitions' part of the finish key, or nothing when untouched. */
export function transitionSettingsText(
  style: TransitionStyle,
  finish: TransitionFinish | undefined,
): unknown {
  const at = finish?.transitionAt ?? {};
  const ids = Object.keys(at).sort();
  if (style === "off" && ids.length === 0) return undefined;
  const out: Record<string, unknown> = { style, at: ids.map((id) => [id, at[id]]) };
  if (style !== "off" && isTransitionKind(finish?.transitionKind))
    out.kind = finish!.transitionKind;
  return out;
}

/** "{n} จุด · {style}", or what the clip has instead. */
export function transitionSummary(
  planned: readonly PlannedTransition[],
  style: TransitionStyle,
): string {
  const n = planned.filter((p) => p.kind).length;
  if (n > 0) return thEdit.motion.transitionCount(n, thEdit.motion.styles[style].label);
  return style === "off" ? thEdit.motion.noneOff : thEdit.motion.none;
}

const WINDOWS: Readonly<Record<TransitionKind, [number, number, number, number]>> = {
  punch: [0, 0.3, 0.12, 0.28],
  whip: [0.1, 0.1, 0.13, 0.13],
  flash: [0.05, 0.22, 0.07, 0.3],
  dip: [0.1, 0.14, 0.14, 0.18],
  shake: [0, 0.26, 0, 0.36],
  blur: [0, 0.26, 0.07, 0.34],
  fade: [0, 0.2, 0, 0.34],
  slide: [0.1, 0.1, 0.13, 0.13],
  spin: [0.1, 0.22, 0.14, 0.3],
  zoom: [0.12, 0.2, 0.16, 0.26],
  glitch: [0.07, 0.1, 0.1, 0.17],
  leak: [0.16, 0.3, 0.2, 0.4],
  burn: [0.12, 0.22, 0.16, 0.3],
  zoomblur: [0.12, 0.16, 0.16, 0.22],
  fadeblack: [0.2, 0.3, 0.3, 0.4],
  fadewhite: [0.2, 0.3, 0.3, 0.4],
};

/** Frames a transition acts before and after its cut. */
export function transitionFrames(
  kind: TransitionKind,
  strength: "subtle" | "strong",
  fps: number,
): { before: number; after: number } {
  const [sb, sa, gb, ga] = WINDOWS[kind];
  const before = kind === "fade" ? 2 / fps : strength === "strong" ? gb : sb;
  const after = strength === "strong" ? ga : sa;
  return { before: Math.round(before * fps), after: Math.max(1, Math.round(after * fps)) };
}

export interface TransitionPreviewState {
  kind: TransitionKind;
  /** Seconds since the cut (negative before it). */
  u: number;
  scale: number;
  dx: number;
  dy: number;
  rotate: number;
  blur: number;
  veil: { color: string; alpha: number } | null;
  /** Cross-dissolve share from the last frame before the cut (`fade`). */
  dissolve: number;
}

const smooth = (p: number) => p * p * (3 - 2 * p);
const GLITCH: readonly [number, number][] = [
  [0.02, 0], [-0.03, 0.01], [0.015, -0.02], [-0.01, 0.015], [0.03, 0.005], [-0.02, -0.01], [0.01, 0.02], [0, 0],
]; // prettier-ignore

/** The player's look at `time` (only the first transition whose window holds it acts). */
export function transitionPreview(
  transitions: readonly { at: number; kind: TransitionKind }[],
  time: number,
  strength: "subtle" | "strong",
  frame: { width: number; height: number },
  fps: number,
  previewScale = 1,
): TransitionPreviewState | null {
  const strong = strength === "strong";
  for (const tr of transitions) {
    const frames = transitionFrames(tr.kind, strength, fps);
    const before = frames.before / fps;
    const after = frames.after / fps;
    const u = time - tr.at;
    if (u < -before || u > after) continue;
    const state: TransitionPreviewState = {
      kind: tr.kind,
      u,
      scale: 1,
      dx: 0,
      dy: 0,
      rotate: 0,
      blur: 0,
      veil: null,
      dissolve: 0,
    };
    const inP = before > 0 ? Math.min(1, Math.max(0, (u + before) / before)) : 1;
    const outP = Math.min(1, Math.max(0, 1 - u / after));
    const peak = u < 0 ? inP : outP;
    switch (tr.kind) {
      case "punch":
        state.scale =
          u < 0 ? (strong ? 1 + 0.15 * inP : 1) : 1 + (strong ? 0.22 : 0.08) * outP ** 3;
        break;
      case "shake": {
        const amp = (strong ? 0.018 : 0.008) * frame.width * outP;
        state.dx = amp * Math.sin(u * 90);
        state.dy = amp * Math.sin(u * 70 + 1);
        state.scale = 1 + 2 * (strong ? 0.018 : 0.008) * outP;
        break;
      }
      case "whip":
      case "slide": {
        const shift = (u < 0 ? inP : -outP) * frame.width * 0.6;
        if (tr.kind === "whip") state.dx = shift;
        else state.dy = -shift;
        state.blur = 24 * peak * previewScale;
        break;
      }
      case "flash":
        state.veil = { color: "#FFFFFF", alpha: (strong ? 0.85 : 0.4) * peak };
        break;
      case "dip":
        state.veil = { color: "#000000", alpha: (strong ? 1 : 0.75) * peak };
        break;
      case "blur":
        state.blur = (strong ? 18 : 9) * previewScale * peak;
        break;
      case "fade":
        state.dissolve = u < 0 ? 0 : outP;
        break;
      case "spin":
        state.rotate = (((strong ? 18 : 8) * Math.PI) / 180) * (u < 0 ? inP : -outP);
        state.scale = 1 + 0.25 * peak;
        break;
      case "zoom":
        state.scale = 1 + (strong ? 0.6 : 0.3) * peak;
        state.blur = 6 * peak * previewScale;
        break;
      case "glitch": {
        const step = GLITCH[Math.min(7, Math.floor(((u + before) / (before + after)) * 8))]!;
        state.dx = step[0] * frame.width;
        state.dy = step[1] * frame.height;
        break;
      }
      case "leak":
        state.veil = { color: "#FF9A5C", alpha: (strong ? 0.9 : 0.6) * peak };
        break;
      case "burn":
        state.veil = { color: "#FFB347", alpha: (strong ? 1 : 0.7) * peak };
        break;
      case "zoomblur":
        state.scale = 1 + (strong ? 0.35 : 0.2) * peak;
        state.blur = 10 * peak * previewScale;
        break;
      case "fadeblack":
      case "fadewhite":
        state.veil = {
          color: tr.kind === "fadeblack" ? "#000000" : "#FFFFFF",
          alpha: smooth(peak),
        };
        break;
    }
    return state;
  }
  return null;
}
