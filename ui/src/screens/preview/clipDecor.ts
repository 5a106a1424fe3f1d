// What a talking-head preview shows over the cut, worked out from the same settings the render
// uses: the finish plan (hook, logo, pop-ups, freezes, transitions, sounds, music), the captions
// in the channel's look, the zoom of every cut range and the zoom points' stretches. Only the
// images are left: they are drawn by the preview hook, each set on its own key.
import { effectiveSettings } from "../../lib/ai/effective";
import { ZOOM_KIND_TEXTS } from "../../lib/board/zoomPoints";
import { zoomAt, zoomIntensity, clipZoomWindows, DEFAULT_FOCUS } from "../../lib/motion";
import {
  assembleFootage,
  boardScenes,
  boardTimings,
  boardView,
  voiceoverCaptions,
} from "../../lib/edl";
import type { RangeZoom } from "../../bridge/commands.gen";
import { finishPlan, type FinishPlan } from "../../lib/finish";
import { freezeSettings } from "../../lib/popups";
import { outputFrame } from "../../lib/output/plan";
import { previewFrame } from "../../lib/players/rules";
import {
  mergeSpeech,
  musicGainAt,
  sfxHits,
  voiceoverMontage,
  type Montage,
  type MusicTrack,
  type SfxHit,
  type SfxRecord,
} from "../../lib/preview/clipPreview";
import type { Channel, Clip, Project, Ratio, Transcript } from "../../lib/project/types";
import { captionLook, type CaptionLook } from "../../lib/style";
import type { SubtitleCue } from "../../lib/thai";
import { clipFinishView } from "../../lib/finish/clipView";
import type { ZoomSpan } from "./SeekBar";
import type { JsonRecord } from "../../lib/json/record";

export type Transcripts = Readonly<Record<string, Transcript | undefined>>;

export interface PreviewMusic {
  /** The song file. */
  path: string;
  /** Its file name, shown under the bar. */
  name: string;
  songSec?: number;
  track: MusicTrack;
}

export interface PreviewDecor {
  /** The frame the preview's images are drawn in. */
  frame: { width: number; height: number };
  /** The render's frame, which the hook's lines are laid out in. */
  renderFrame: { width: number; height: number };
  totalSec: number;
  finish: FinishPlan;
  captions: { cues: readonly SubtitleCue[]; pops: readonly string[]; look: CaptionLook } | null;
  /** The picture's zoom at an output time: a scale and origin (fractions); null for none. */
  zoomAt(t: number): { scale: number; x: number; y: number } | null;
  zoomSpans: ZoomSpan[];
  sounds: SfxHit[];
  music: PreviewMusic | null;
  transitions: {
    list: readonly { at: number; kind: NonNullable<FinishPlan["transitions"][number]["kind"]> }[];
    strength: "subtle" | "strong";
  } | null;
  freezes: {
    list: readonly { id: string; at: number; duration: number; arrow?: { x: number; y: number } }[];
    punch: boolean;
  } | null;
}

/** The focus of a zoom at `t` seconds into its range: the last key's, else the zoom's own. */
function focusAt(zoom: RangeZoom, t: number): { x: number; y: number } {
  let x = zoom.x ?? DEFAULT_FOCUS.x;
  let y = zoom.y ?? DEFAULT_FOCUS.y;
  for (const key of zoom.keys) {
    if (key.t > t + 1e-9) break;
    if (typeof key.x === "number") x = key.x;
    if (typeof key.y === "number") y = key.y;
  }
  return { x, y };
}

/** The zoom lookup over ranges laid end to end from 0 (output time). */
export function zoomLookup(
  ranges: readonly { start: number; end: number }[],
  zooms: readonly (RangeZoom | null | undefined)[],
): (t: number) => { scale: number; x: number; y: number } | null {
  const offsets: number[] = [];
  let at = 0;
  for (const r of ranges) {
    offsets.push(at);
    at += Math.max(0, r.end - r.start);
  }
  return (t) => {
    for (let i = 0; i < ranges.length; i++) {
      const length = ranges[i]!.end - ranges[i]!.start;
      if (t < offsets[i]! - 1e-9 || t >= offsets[i]! + length) continue;
      const zoom = zooms[i];
      if (!zoom || zoom.keys.length === 0) return null;
      const local = t - offsets[i]!;
      return { scale: zoomAt(zoom, local), ...focusAt(zoom, local) };
    }
    return null;
  };
}

/** The ranges' zooms as the render computes them; none when the clip cannot be assembled. */
function rangeZooms(
  project: Project,
  clip: Clip,
  ratio: Ratio,
  channel: Channel,
  pops: readonly { start: number; end: number }[],
): (RangeZoom | null | undefined)[] {
  const intensity = zoomIntensity((channel.style as JsonRecord).zoom);
  if (!intensity) return [];
  try {
    const { edl } = assembleFootage({
      project,
      clip,
      ratio,
      zoom: { intensity, pops: pops.map((p) => ({ start: p.start, end: p.end })) },
    });
    return edl.ranges.map((range) => range.zoom);
  } catch {
    // A clip whose sources are gone previews without zoom.
    return [];
  }
}

function fileName(path: string): string {
  return path.split(/[\\/]/).pop() || path;
}

/** Everything the preview draws over the cut of a talking-head clip. */
export function previewDecor(input: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  transcripts: Transcripts | undefined;
}): PreviewDecor {
  const { project, channel, clip, ratio, transcripts } = input;
  const captionsOn = effectiveSettings(channel, project, clip).subtitles.value !== false;
  const view = clipFinishView(channel, clip, ratio, transcripts, captionsOn);
  const { plan, totalSec } = view;
  const frame = previewFrame(ratio);
  const built = view.captions;
  const theme = effectiveSettings(channel, project, clip).theme.value;
  const captions =
    built.cues.length > 0
      ? {
          cues: built.cues,
          pops: built.pops.map((p) => p.text),
          look: captionLook(channel.style.subtitle, theme, channel.style.brand?.color, frame),
        }
      : null;

  const ranges = view.scenes.flatMap((s) => s.ranges);
  const zoom = zoomLookup(ranges, rangeZooms(project, clip, ratio, channel, built.pops));
  const zoomSpans = clipZoomWindows(clip.scenes, view.scenes).windows.map((w) => ({
    start: w.start,
    end: w.end,
    label: `${ZOOM_KIND_TEXTS[w.kind].label} ${w.amount.toFixed(2)}×`,
  }));
  return {
    ...fromPlan(plan, channel, clip, totalSec, frame),
    renderFrame: outputFrame(channel, clip, ratio),
    captions,
    zoomAt: zoom,
    zoomSpans,
  };
}

/** The decorations every clip kind takes from its finish plan. */
/** A planned sound as the preview's sound list reads it: a null the plan carries is absent. */
function sfxRecord(sfx: FinishPlan["sfx"][number]): SfxRecord {
  return {
    sound: sfx.sound,
    at: sfx.at,
    gain: sfx.gain,
    ...(sfx.file != null ? { file: sfx.file } : {}),
    ...(sfx.maxSec != null ? { maxSec: sfx.maxSec } : {}),
    ...(sfx.gains != null ? { gains: sfx.gains } : {}),
  };
}

function fromPlan(
  plan: FinishPlan,
  channel: Channel,
  clip: Clip,
  totalSec: number,
  frame: { width: number; height: number },
): Omit<PreviewDecor, "captions" | "zoomAt" | "zoomSpans" | "renderFrame"> {
  let music: PreviewMusic | null = null;
  if (plan.music && plan.track?.path) {
    const track: MusicTrack = {
      gain: plan.music.gain,
      ...(typeof plan.music.duckGain === "number" ? { duckGain: plan.music.duckGain } : {}),
      ...(plan.music.fadeInMs !== undefined ? { fadeInMs: plan.music.fadeInMs } : {}),
      ...(plan.music.fadeOutMs !== undefined ? { fadeOutMs: plan.music.fadeOutMs } : {}),
      speech: mergeSpeech(plan.music.speech ?? []),
    };
    const songSec = plan.track.durationSec;
    music = {
      path: plan.track.path,
      name: plan.track.file || fileName(plan.track.path),
      ...(songSec && songSec > 0 ? { songSec } : {}),
      track,
    };
  }

  const transitions = plan.transitions.length
    ? {
        list: plan.transitions.map((t) => ({ at: t.at, kind: t.kind })),
        strength: plan.transitions.some((t) => t.strength === "strong")
          ? ("strong" as const)
          : ("subtle" as const),
      }
    : null;

  const finish = clip.finish ?? {};
  const freezeLook = freezeSettings((channel.style as JsonRecord).freeze, finish.freeze);
  const freezes = plan.freezes.length
    ? {
        list: plan.freezes.map((p) => ({
          id: p.freeze.id,
          at: p.at!,
          duration: p.duration!,
          ...(p.freeze.arrow ? { arrow: p.freeze.arrow } : {}),
        })),
        punch: freezeLook.punch,
      }
    : null;

  return {
    frame,
    totalSec,
    finish: plan,
    sounds: sfxHits(plan.sfx.map(sfxRecord)),
    music,
    transitions,
    freezes,
  };
}

export interface VoiceoverDecor extends PreviewDecor {
  montage: Montage;
  /** Some timings are estimates: their voice is not made yet. */
  estimated: boolean;
  /** Scene id → its text, shown where a scene has no picture. */
  texts: Record<string, string>;
}

/** Everything the voice-over player shows: the montage and the finish plan's decorations. */
export function voiceoverDecor(input: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
}): VoiceoverDecor | null {
  const { project, channel, clip, ratio } = input;
  const board = clip.voiceover;
  if (!board) return null;
  const scenes = boardScenes(board);
  const timings = boardTimings(board);
  const montage = voiceoverMontage(scenes, timings, {
    ...(typeof board.montage === "object" && board.montage !== null
      ? { montage: board.montage as { role?: string } }
      : {}),
    ...(typeof board.ambience === "number" ? { ambience: board.ambience } : {}),
  });
  const frame = previewFrame(ratio);
  const settings = effectiveSettings(channel, project, clip);
  const spoken = voiceoverCaptions(board, channel, ratio, settings.subtitles.value !== false);
  const plan = finishPlan({
    channel,
    clip,
    totalSec: montage.total,
    scenes: boardView(board, timings),
    words: spoken.words.map((w) => ({ text: w.text, start: w.start, end: w.end })),
    pops: spoken.pops.map((p) => ({ text: p.text, start: p.start, end: p.end })),
  });
  return {
    ...fromPlan(plan, channel, clip, montage.total, frame),
    renderFrame: outputFrame(channel, clip, ratio),
    captions:
      spoken.cues.length > 0
        ? {
            cues: spoken.cues,
            pops: spoken.pops.map((p) => p.text),
            look: captionLook(
              channel.style.subtitle,
              settings.theme.value,
              channel.style.brand?.color,
              frame,
            ),
          }
        : null,
    zoomAt: () => null,
    zoomSpans: [],
    montage,
    estimated: timings.some((t) => t.estimated),
    texts: Object.fromEntries(scenes.map((s) => [s.id, s.text])),
  };
}

/** The music's level at a time of the clip. */
export function musicLevel(music: PreviewMusic, t: number, totalSec: number): number {
  return musicGainAt(music.track, t, totalSec);
}
