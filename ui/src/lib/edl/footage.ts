// The edit list of a footage clip: its storyboard's ranges with their zoom, the b-roll layers,
// cards, brand overlays and captions, and the finish's sounds, music and effects; and the captions
// of a footage clip from its transcripts.

import type {
  Bumper,
  ColorAdjust,
  Dub,
  Edl,
  Freeze,
  Music,
  OutputSpec,
  Overlay,
  Range,
  Sfx,
  Transition,
  VoiceFx,
} from "../../bridge/commands.gen";
import { brollOverlays, clipBrollEntries, type BrollLook, type BrollOverlays } from "../broll";
import type { CardOverlay } from "../cards";
import { manualCutsOf, type CutRange, type ScenePlan } from "../cut";
import {
  applyZoomPoints,
  autoZoom,
  clipZoomWindows,
  type Span,
  type ZoomIntensity,
} from "../motion";
import { footageFit, frameSize, scenePlansOf, stabilizeApplies } from "../output";
import type { Channel, Clip, Project, Ratio, Transcript } from "../project/types";
import {
  applyCaptionEdits,
  keepTerms,
  markCutWordsAsSpacing,
  transliterationMap,
  type CaptionEdit,
} from "../review";
import type { CaptionImageOverlay } from "../style";
import { ratioFrame } from "../style";
import {
  buildCues,
  cueOptions,
  pickKeywords,
  type CueWord,
  type KeywordPop,
  type SubtitleCue,
} from "../thai";
import { thEdit } from "../../i18n/thEdit";
import { buildError } from "./errors";
import { describeEdlProblems, edlTotal, validateEdl } from "./validate";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

export interface Branding {
  overlays?: readonly Overlay[];
  intro?: Bumper;
  outro?: Bumper;
  music?: Music;
  sfx?: readonly Sfx[];
  grade?: string;
  color?: ColorAdjust;
  transitions?: readonly Transition[];
  voiceFx?: readonly VoiceFx[];
  freezes?: readonly Freeze[];
}

export interface FootageInput {
  project: Project;
  clip: Clip;
  ratio: Ratio | string;
  cards?: readonly CardOverlay[];
  captions?: readonly CaptionImageOverlay[];
  branding?: Branding;
  /** The output plan's fields (frame size, rate, quality, codec). */
  output?: Partial<OutputSpec>;
  zoom?: { intensity: ZoomIntensity; pops: readonly Span[] } | null;
  /** The channel's stabilisation rule. */
  stabilizeDefault?: unknown;
  brollLook?: BrollLook;
  dub?: Dub;
}

/**
 * Overlays of the list: cards, brand overlays and captions that start at the end or later are
 * dropped and the rest end with the clip; sorted by start, other kinds before captions at the
 * same start, b-roll layers kept as they are.
 */
export function orderOverlays(
  layers: readonly Overlay[],
  rest: readonly Overlay[],
  total: number,
): Overlay[] {
  const fitted: Overlay[] = [];
  for (const o of rest) {
    if (o.startInOutput >= total - 0.001) continue;
    const end = Math.min(o.startInOutput + o.duration, total);
    fitted.push({ ...o, duration: r3(end - o.startInOutput) });
  }
  const all = [...layers, ...fitted].map((o, i) => ({ o, i }));
  all.sort(
    (a, b) =>
      a.o.startInOutput - b.o.startInOutput ||
      Number(a.o.kind === "caption") - Number(b.o.kind === "caption") ||
      a.i - b.i,
  );
  return all.map((x) => x.o);
}

/** The finish's sounds, transitions, freezes and voice effects kept inside the clip. */
export function fitToClip(
  branding: Branding | undefined,
  total: number,
): Pick<Edl, "sfx" | "transitions" | "freezes" | "voiceFx"> {
  const out: Pick<Edl, "sfx" | "transitions" | "freezes" | "voiceFx"> = {};
  const sfx = (branding?.sfx ?? []).flatMap((s) => {
    const keep = s.at
      .map((t, i) => ({ t, g: s.gains?.[i] }))
      .filter((x) => x.t >= 0 && x.t < total);
    if (keep.length === 0) return [];
    const entry: Sfx = { ...s, at: keep.map((x) => x.t) };
    if (s.gains) entry.gains = keep.map((x) => x.g!);
    return [entry];
  });
  if (sfx.length) out.sfx = sfx;
  const transitions = (branding?.transitions ?? []).filter((t) => t.at > 0.3 && t.at < total - 0.3);
  if (transitions.length) out.transitions = transitions;
  const freezes = (branding?.freezes ?? []).filter((f) => f.at >= 0 && f.at + f.duration <= total);
  if (freezes.length) out.freezes = freezes;
  const voiceFx = (branding?.voiceFx ?? [])
    .filter((v) => v.start < total && Math.min(v.end, total) - v.start >= 0.1)
    .map((v) => ({ ...v, end: r3(Math.min(v.end, total)) }));
  if (voiceFx.length) out.voiceFx = voiceFx;
  return out;
}

/** The list's output: the ratio's frame at 30 fps with a fit, the output plan merged over it. */
function outputOf(
  ratio: string,
  fit: OutputSpec["fit"],
  branding: Branding | undefined,
  plan: Partial<OutputSpec> | undefined,
): OutputSpec {
  const frame = ["9:16", "1:1", "4:5", "16:9"].includes(ratio)
    ? ratioFrame(ratio)
    : frameSize(ratio);
  const output: OutputSpec = {
    width: frame.width,
    height: frame.height,
    fps: 30,
    ...(fit ? { fit } : {}),
  };
  if (branding?.grade) output.grade = branding.grade;
  if (branding?.color) output.color = branding.color;
  return { ...output, ...plan };
}

/** The edit list of a footage clip and its b-roll layers. Failures are `BuildError` records. */
export function assembleFootage(input: FootageInput): { edl: Edl; broll: BrollOverlays } {
  const { project, clip } = input;
  const plans = scenePlansOf(clip);
  if (!clip.board || plans.every((p) => p.ranges.length === 0)) {
    throw buildError("invalid_request", thEdit.edl.noStoryboard);
  }
  const cutRanges: (CutRange & { sceneId: string })[] = plans.flatMap((p) =>
    p.ranges.map((r) => ({ ...r, sceneId: p.sceneId })),
  );
  const paths = new Map<string, string>();
  for (const item of project.footage) if (item.media?.path) paths.set(item.id, item.media.path);
  const missing = [...new Set(cutRanges.map((r) => r.source).filter((id) => !paths.has(id)))];
  if (missing.length) throw buildError("not_found", thEdit.edl.missingSources(missing.join(", ")));
  const sources: Record<string, string> = {};
  for (const r of cutRanges) sources[r.source] = paths.get(r.source)!;

  const ranges: Range[] = cutRanges.map((r) => ({
    source: r.source,
    start: r3(r.start),
    end: r3(r.end),
  }));
  const base: Edl = {
    version: 1,
    sources,
    ranges,
    overlays: [],
    output: outputOf(input.ratio, footageFit(clip), undefined, undefined),
    audio: { fadeMs: 30, loudnorm: true },
  };
  const baseProblems = validateEdl(base);
  if (baseProblems.length) throw new Error(describeEdlProblems(baseProblems));

  const edl: Edl = {
    ...base,
    output: outputOf(input.ratio, footageFit(clip), input.branding, input.output),
  };
  if (typeof clip.board.fadeMs === "number")
    edl.audio = { ...edl.audio, fadeMs: clip.board.fadeMs };

  // B-roll layers of the storyboard's slots.
  const entries = clipBrollEntries(clip, project.footage, input.brollLook ?? {});
  const brollOff = new Set(clip.scenes.filter((s) => s.options?.broll === false).map((s) => s.id));
  const broll = brollOverlays({
    entries,
    plans,
    ranges: cutRanges,
    brollOff,
    ...(input.brollLook ? { look: input.brollLook } : {}),
  });

  if (input.zoom) {
    const zoomOff = new Set(clip.scenes.filter((s) => s.options?.zoom === false).map((s) => s.id));
    const windows = (positioned: boolean) =>
      broll.overlays
        .filter((o) => (o.x !== undefined && o.x !== null) === positioned)
        .map((o) => ({ start: o.startInOutput, end: o.startInOutput + o.duration }));
    const auto = autoZoom({
      ranges: cutRanges,
      enabled: cutRanges.map((r) => !zoomOff.has(r.sceneId)),
      pops: input.zoom.pops,
      covered: windows(false),
      busy: windows(true),
      intensity: input.zoom.intensity,
    });
    const points = clipZoomWindows(clip.scenes, plans);
    const zooms = applyZoomPoints(cutRanges, auto, points.windows);
    zooms.forEach((z, i) => {
      if (z && !zoomOff.has(cutRanges[i]!.sceneId)) ranges[i] = { ...ranges[i]!, zoom: z };
    });
  }

  const total = edlTotal(edl);
  edl.overlays = orderOverlays(
    broll.overlays,
    [...(input.cards ?? []), ...(input.branding?.overlays ?? []), ...(input.captions ?? [])],
    total,
  );
  if (input.branding?.intro) edl.intro = input.branding.intro;
  if (input.branding?.outro) edl.outro = input.branding.outro;
  if (input.branding?.music) edl.music = input.branding.music;
  Object.assign(edl, fitToClip(input.branding, total));
  const used = new Set(cutRanges.map((r) => r.source));
  const stabilize = project.footage
    .filter((f) => used.has(f.id) && stabilizeApplies(f, input.stabilizeDefault))
    .map((f) => f.id);
  if (stabilize.length) edl.stabilize = stabilize;
  if (input.dub) edl.dub = { ...input.dub };
  const problems = validateEdl(edl);
  if (problems.length) throw buildError("invalid_edl", describeEdlProblems(problems));
  return { edl, broll };
}

/** Words of the ranges on the output timeline, one group per range. */
export function rangeWordGroups(
  ranges: readonly CutRange[],
  transcripts: Readonly<Record<string, Transcript | undefined>>,
): CueWord[][] {
  let at = 0;
  return ranges.map((r) => {
    const from = at;
    at += r.end - r.start;
    const words = transcripts[r.source]?.words ?? [];
    return words
      .filter((w) => (w.start + w.end) / 2 >= r.start && (w.start + w.end) / 2 <= r.end)
      .map((w) => {
        const out: CueWord = {
          text: w.text,
          start: r3(from + Math.max(0, w.start - r.start)),
          end: r3(from + Math.min(r.end, w.end) - r.start),
        };
        if (w.type) out.type = w.type;
        return out;
      });
  });
}

export interface CaptionBuild {
  cues: SubtitleCue[];
  pops: KeywordPop[];
}

function sceneHighlights(clip: Clip, plans: readonly ScenePlan[]): string[] {
  const board = (clip.board?.scenes ?? []) as { id: string; captionHighlights?: unknown }[];
  const out: string[] = [];
  for (const plan of plans) {
    const scene = board.find((s) => s.id === plan.sceneId);
    const list = Array.isArray(scene?.captionHighlights)
      ? (scene!.captionHighlights as unknown[])
      : plan.highlights;
    for (const h of list) if (typeof h === "string" && h.trim()) out.push(h.trim());
  }
  return out;
}

/**
 * The captions of a footage clip: its transcripts with the creator's cut words blanked and caption
 * edits applied, cut into cues over the storyboard's ranges in the channel's style, with the pop
 * words; nothing in scenes whose subtitles are off.
 */
export function footageCaptions(
  clip: Clip,
  channel: Channel,
  ratio: string,
  transcripts: Readonly<Record<string, Transcript | undefined>>,
  captionsOn = true,
): CaptionBuild {
  const plans = scenePlansOf(clip);
  if (!clip.board || !captionsOn || plans.length === 0) return { cues: [], pops: [] };
  const ranges = plans.flatMap((p) => p.ranges);
  const inside = (sourceId: string, word: { start: number; end: number }) =>
    ranges.some(
      (r) =>
        r.source === sourceId &&
        (word.start + word.end) / 2 >= r.start &&
        (word.start + word.end) / 2 <= r.end,
    );
  const cut = markCutWordsAsSpacing(transcripts, manualCutsOf(clip.tightness));
  const edits = (Array.isArray(clip.captionEdits) ? clip.captionEdits : []) as CaptionEdit[];
  const edited = applyCaptionEdits(cut, edits, inside);
  const groups = rangeWordGroups(ranges, edited);
  const subtitle = channel.style.subtitle;
  const frame = ["9:16", "1:1", "4:5", "16:9"].includes(ratio)
    ? ratioFrame(ratio)
    : frameSize(ratio);
  const options = cueOptions({
    lineBreak: subtitle.lineBreak,
    frameWidth: frame.width,
    frameHeight: frame.height,
    size: subtitle.size,
    singleLine: subtitle.singleLine === true || subtitle.lineBreak === "word",
    verbatim: subtitle.verbatim === true,
    ...(channel.rules.removeFillers ? { fillers: channel.rules.fillerWords } : { fillers: [] }),
    translit: transliterationMap(channel),
    keepTerms: keepTerms(channel),
  });
  let cues = buildCues(groups, options);
  const highlights = sceneHighlights(clip, plans);
  const first = plans[0]!;
  const hookSec =
    highlights.length === 0 && /hook/i.test(first.beat) ? first.outEnd - first.outStart : 0;
  const tokens = cues.flatMap((c) => c.tokens.filter((t) => t.kind !== "space"));
  let pops = pickKeywords(tokens, {
    ...(highlights.length ? { keywords: highlights, max: highlights.length } : {}),
    avoidBeforeSec: hookSec,
    durationSec: edlTotalOf(ranges),
  });
  const off = new Set(clip.scenes.filter((s) => s.options?.subtitles === false).map((s) => s.id));
  if (off.size) {
    const sceneAt = (t: number) => plans.find((p) => t >= p.outStart && t < p.outEnd)?.sceneId;
    cues = cues.filter((c) => !off.has(sceneAt(c.start) ?? ""));
    pops = pops.filter((p) => !off.has(sceneAt(p.start) ?? ""));
  }
  return { cues, pops };
}

function edlTotalOf(ranges: readonly CutRange[]): number {
  return ranges.reduce((sum, r) => sum + (r.end - r.start), 0);
}
