// What the scene player works from without drawing: its props and requests, the marker and the
// b-roll at a time, the frame's aspect, and the square of the main video the speaker's bubble
// shows.
import type { ReactNode } from "react";
import type { BrollSpeed, BubbleCorner } from "../../lib/broll/layers";
import type { ClipColor, LookTables } from "../../lib/players/colorLayer";
import type { MatteState } from "../../lib/players/matteQueue";
import type { PlaybackRange } from "../../lib/players/rangePlayer";
import type { Ratio } from "../../lib/project/types";
import type {
  CaptionAt,
  PlayerFreezes,
  PlayerMusic,
  PlayerOverlays,
  PlayerSound,
  PlayerTransitions,
  ZoomAt,
} from "./layers";
import type { ZoomSpan } from "./SeekBar";

/** A request from the screen; a new counter fires it again even with the same time. */
export interface PlayerRequest {
  n: number;
  t?: number;
}

export interface PlayerMarker {
  id: string;
  label: string;
  start: number;
  end: number;
}

/** A b-roll cut-away: output time, its file, and where in the file it starts. */
export interface PlayerBroll {
  id: string;
  start: number;
  duration: number;
  url: string;
  fileStart?: number;
  speed?: BrollSpeed;
  matte?: boolean;
  zoom?: number;
  /** A ready matte preview plays from 0 at normal speed. */
  prepared?: boolean;
  /** The speaker in a small bubble over the b-roll (not with a matte). */
  bubble?: {
    corner: Exclude<BubbleCorner, "auto">;
    shape?: "rounded" | "circle";
    focus?: { x: number; y: number };
  };
}

export interface ScenePlayerProps {
  ranges: readonly PlaybackRange[];
  outStart?: number;
  ratio: Ratio;
  framing?: string;
  wholeClip?: boolean;
  label?: string;
  maxWidth?: number;
  markers?: readonly PlayerMarker[];
  broll?: readonly PlayerBroll[];
  matte?: ReadonlyMap<string, MatteState>;
  sounds?: readonly PlayerSound[];
  music?: PlayerMusic | null;
  /** The clip's song, named under the bar even before (or without) its playable file. */
  musicName?: string;
  /** The picture's zoom at an output time: a scale and origin (fractions). */
  zoomAt?: ZoomAt;
  /** A caption drawer: its key changes when the cue or highlighted word does. */
  captionAt?: CaptionAt;
  seek?: PlayerRequest | null;
  jumpTo?: PlayerRequest | null;
  playFrom?: PlayerRequest | null;
  play?: PlayerRequest | null;
  pick?: { at: number; label?: string; point?: { x: number; y: number } | null;
    onPick(p: { x: number; y: number }): void; onCancel(): void } | null; // prettier-ignore
  onTime?(t: number): void;
  onMarker?(index: number): void;
  /** The first range's poster, the blurred backdrop of a contained picture. */
  poster?: string;
  overlays?: PlayerOverlays | null;
  /** Freeze frames: the picture holds (speech goes on), with its punch, flash and callout. */
  freezes?: PlayerFreezes | null;
  /** The transitions at the cuts, previewed roughly on the picture. */
  transitions?: PlayerTransitions | null;
  /** The clip's colour settings, previewed on the picture. */
  color?: ClipColor | null;
  /** The channel's imported looks the colour may name. */
  looks?: LookTables;
  /** Playback starts (the screen asks for the played files' proxies first). */
  onPlay?(): void;
  /** The zoom points' stretches, shown under the bar. */
  zoomSpans?: readonly ZoomSpan[];
  /** Status lines under the bar (proxy state, matte summary). */
  footer?: ReactNode;
  disabled?: boolean;
}

/** The index of the marker playing at `t`, or -1. */
export function markerAt(markers: readonly PlayerMarker[], t: number): number {
  for (let i = 0; i < markers.length; i++) {
    const m = markers[i]!;
    if (m.start - 0.001 <= t && t < m.end - 0.001) return i;
  }
  return -1;
}

/** The index of the b-roll cut-away shown at `t`, or -1. */
export function brollIndex(items: readonly PlayerBroll[], t: number): number {
  return items.findIndex((b) => t >= b.start && t < b.start + b.duration);
}

export function aspectOf(ratio: string): number {
  const [w, h] = ratio.split(":").map(Number);
  return w && h ? w / h : 9 / 16;
}

/**
 * The square of the video file the bubble shows: half the file's short side around the face
 * focus, the focus taken from the stage back to the file's pixels through the picture's fit.
 */
export function bubbleSource(input: {
  video: { width: number; height: number };
  stage: { width: number; height: number };
  shown: { x: number; y: number; width: number };
  focus: { x: number; y: number } | undefined;
}): { sx: number; sy: number; side: number } {
  const { width: vw, height: vh } = input.video;
  const { width: W, height: H } = input.stage;
  const focus = input.focus ?? { x: 0.5, y: 0.4 };
  const scale = vw / input.shown.width;
  const side = Math.min(vw, vh) * 0.5;
  const cx = (focus.x * W - input.shown.x) * scale;
  const cy = (focus.y * H - input.shown.y) * scale;
  const sx = Math.min(Math.max(0, cx - side / 2), vw - side);
  const sy = Math.min(Math.max(0, cy - side / 2), vh - side);
  return { sx, sy, side };
}
