// What the voice-over player works from without drawing: its props, the canvas cards are drawn
// on and where a card scene is in its card's animation, where a screen recording and its device frame go, and a still's motion.
import type { PreparedCard } from "../../lib/cards/encode";
import { deviceLayout, recordingScreen, type FrameChoice } from "../../lib/finish/devices";
import { pictureRanges } from "../../lib/edl/voiceover";
import { previewFrame } from "../../lib/players/rules";
import { stillMotion, type Montage, type MontageSegment } from "../../lib/preview/clipPreview";
import type { Ratio } from "../../lib/project/types";
import type { RangeFrame } from "../../bridge/commands.gen";

type Frame = { width: number; height: number };
import type {
  CaptionAt,
  PlayerFreezes,
  PlayerMusic,
  PlayerOverlays,
  PlayerSound,
  PlayerTransitions,
} from "./layers";
import type { PlayerRequest } from "./scenePlayerRules";

export interface VoiceoverPlayerProps {
  montage: Montage;
  ratio: Ratio;
  maxWidth?: number;
  /** A segment's file (as the clip stores it) → the URL to load. */
  resolve(path: string): string;
  /** The scenes' texts, shown on the brand colour where a scene has no picture to show yet. */
  texts?: Readonly<Record<string, string>>;
  brandColor?: string;
  /** Card animations per scene id, laid out for the render's frame, drawn at `cardFrame(ratio)`. */
  cards?: Readonly<Record<string, PreparedCard | undefined>>;
  /** The device frame around screen recordings. */
  screenFrame?: FrameChoice;
  /**
   * The render's device frames, by scene id, in the render's frame: where they are known the
   * recording sits in the render's screen rectangle under the render's frame image.
   */
  devices?: { frame: Frame; scenes: Readonly<Record<string, RangeFrame | undefined>> } | null;
  /** Some scene timings are estimates (their voice is not made yet). */
  estimated?: boolean;
  captionAt?: CaptionAt;
  overlays?: PlayerOverlays | null;
  transitions?: PlayerTransitions | null;
  freezes?: PlayerFreezes | null;
  sounds?: readonly PlayerSound[];
  music?: PlayerMusic | null;
  musicName?: string;
  seek?: PlayerRequest | null;
  playFrom?: PlayerRequest | null;
  play?: PlayerRequest | null;
  onTime?(t: number): void;
  /** The scene at the playhead, while playing or once past the start; null otherwise. */
  onScene?(sceneId: string | null): void;
  label?: string;
  disabled?: boolean;
}

/** The canvas card animations are drawn on: half of the preview frame. */
export function cardFrame(ratio: string): { width: number; height: number } {
  const frame = previewFrame(ratio);
  return { width: Math.round(frame.width / 2), height: Math.round(frame.height / 2) };
}

/**
 * Where in its card's animation a card scene is `into` seconds in: the render plays the card's
 * video through the scene as it plays any clip, in pieces when the scene is the longer.
 */
export function cardTimeAt(sceneSec: number, cardSec: number, into: number): number {
  const ranges = pictureRanges({ kind: "video", durationSec: cardSec, startSec: 0 }, sceneSec);
  let at = 0;
  for (const [i, r] of ranges.entries()) {
    const span = r.end - r.start;
    if (into < at + span || i === ranges.length - 1)
      return Math.max(0, Math.min(r.end - 0.02, r.start + into - at));
    at += span;
  }
  return 0;
}

/** Where a screen recording's video goes, in fractions of the frame, and its device layout. */
export function screenPlacement(
  segment: Extract<MontageSegment["visual"], { kind: "video" }>,
  frame: { width: number; height: number },
  choice: FrameChoice,
  given?: { frame: Frame; screen: { x: number; y: number; w: number; h: number } },
): {
  video: { left: number; top: number; width: number; height: number };
  device: ReturnType<typeof deviceLayout> | null;
} | null {
  const src = segment.screen?.src;
  if (!src) return null;
  const rect = recordingScreen({ sceneId: "", file: "", width: src.w, height: src.h }) ?? {
    x: 0,
    y: 0,
    w: src.w,
    h: src.h,
  };
  const kind =
    choice === "phone" || choice === "browser"
      ? choice
      : choice === "auto"
        ? rect.h > rect.w
          ? "phone"
          : "browser"
        : null;
  const { width: W, height: H } = frame;
  let box = { x: 0, y: 0, w: W, h: H };
  let device: ReturnType<typeof deviceLayout> | null = null;
  if (given) {
    const kx = W / given.frame.width;
    const ky = H / given.frame.height;
    const g = given.screen;
    box = { x: g.x * kx, y: g.y * ky, w: g.w * kx, h: g.h * ky };
  } else if (kind) {
    device = deviceLayout(frame, kind, rect.w / rect.h, undefined);
    box = device.screen;
  }
  // The recorded page covers the box, kept at its focus.
  const s = Math.max(box.w / rect.w, box.h / rect.h);
  const fx = segment.focus?.x ?? 0.5;
  const fy = segment.focus?.y ?? 0.5;
  const clampTo = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
  const left = clampTo(
    box.x + box.w / 2 - (rect.x + fx * rect.w) * s,
    box.x + box.w - (rect.x + rect.w) * s,
    box.x - rect.x * s,
  );
  const top = clampTo(
    box.y + box.h / 2 - (rect.y + fy * rect.h) * s,
    box.y + box.h - (rect.y + rect.h) * s,
    box.y - rect.y * s,
  );
  return {
    video: { left: left / W, top: top / H, width: (src.w * s) / W, height: (src.h * s) / H },
    device,
  };
}

/** A still's (or video's) motion at `t`, as a CSS transform and its origin. */
export function motionStyle(
  segment: MontageSegment,
  t: number,
): { transform: string; transformOrigin: string } {
  const v = segment.visual;
  if (v.kind !== "image" && v.kind !== "video") return { transform: "", transformOrigin: "" };
  const length = segment.end - segment.start;
  const p = length > 0 ? (t - segment.start) / length : 0;
  const look = stillMotion(v.motion, p, v.zoom, v.focus);
  if (!look) return { transform: "", transformOrigin: "" };
  return {
    transform: `translate(${look.x}%, ${look.y}%) scale(${look.scale})`,
    transformOrigin: look.origin,
  };
}
