// The voice-over player's picture at one time, element by element: the video slots (placed in a
// device frame or moving with their motion), the device frame drawn once per layout, the still
// and the card's animation frame.
import { drawCardFrame } from "../../lib/cards/draw";
import type { Ctx2D } from "../../lib/captions";
import { drawDeviceFrame } from "../../lib/finish/devices";
import type { MontageSegment } from "../../lib/preview/clipPreview";
import {
  cardFrame,
  cardTimeAt,
  motionStyle,
  screenPlacement,
  type VoiceoverPlayerProps,
} from "./voiceoverPlayerRules";

type Frame = { width: number; height: number };
type Placement = ReturnType<typeof screenPlacement>;
type Motion = ReturnType<typeof motionStyle>;

export interface PaintTargets {
  videos: readonly (HTMLVideoElement | null)[];
  activeVideo: number;
  device: HTMLCanvasElement | null;
  /** The render's frame image, where the render's device frames are known. */
  deviceImage?: HTMLImageElement | null;
  image: HTMLImageElement | null;
  card: HTMLCanvasElement | null;
}

/** Paints the segment at `t`; answers the device frame's key, the one drawn now (or null). */
export function paintSegment(
  targets: PaintTargets,
  segment: MontageSegment | undefined,
  t: number,
  frame: Frame,
  props: VoiceoverPlayerProps,
  deviceFor: string | null,
): string | null {
  const visual = segment?.visual;
  const motion = segment ? motionStyle(segment, t) : { transform: "", transformOrigin: "" };
  const given =
    visual?.kind === "video" && visual.screen && props.devices
      ? props.devices.scenes[segment!.sceneId]
      : undefined;
  const placement =
    visual?.kind === "video" && visual.screen
      ? screenPlacement(
          visual,
          frame,
          props.screenFrame ?? "none",
          given ? { frame: props.devices!.frame, screen: given.screen } : undefined,
        )
      : null;
  const deviceImage = targets.deviceImage;
  if (deviceImage) {
    deviceImage.hidden = !given;
    if (given && deviceImage.getAttribute("src") !== given.image) deviceImage.src = given.image;
  }
  targets.videos.forEach((el, slot) => {
    if (el)
      paintVideo(el, visual?.kind === "video" && slot === targets.activeVideo, placement, motion);
  });
  const drawn = targets.device
    ? paintDevice(targets.device, placement, frame, props.brandColor, deviceFor)
    : deviceFor;
  const image = targets.image;
  if (image) {
    const url = visual?.kind === "image" ? props.resolve(visual.path) : undefined;
    // A picture the folder does not hold (a sample's picture never fetched) is not drawn as a
    // broken image: the scene shows the stage behind it.
    image.hidden = url === undefined || image.dataset.broken === url;
    if (url !== undefined) {
      if (image.getAttribute("src") !== url) image.src = url;
      image.style.transform = motion.transform;
      image.style.transformOrigin = motion.transformOrigin;
    }
  }
  if (targets.card) paintCard(targets.card, segment, t, props);
  return drawn;
}

function paintVideo(el: HTMLVideoElement, shown: boolean, placement: Placement, motion: Motion) {
  el.hidden = !shown;
  if (!shown) return;
  if (placement) {
    const v = placement.video;
    el.style.left = `${v.left * 100}%`;
    el.style.top = `${v.top * 100}%`;
    el.style.width = `${v.width * 100}%`;
    el.style.height = `${v.height * 100}%`;
    el.style.objectFit = "fill";
    el.style.transform = "";
  } else {
    el.style.left = el.style.top = "";
    el.style.width = el.style.height = "";
    el.style.objectFit = "cover";
    el.style.transform = motion.transform;
    el.style.transformOrigin = motion.transformOrigin;
  }
}

/** The device frame, drawn again only when its layout or colour changed. */
function paintDevice(
  device: HTMLCanvasElement,
  placement: Placement,
  frame: Frame,
  brandColor: string | undefined,
  drawnFor: string | null,
): string | null {
  const layout = placement?.device ?? null;
  device.hidden = !layout;
  const key = layout ? JSON.stringify([layout, brandColor]) : null;
  if (layout && key !== drawnFor) {
    device.width = Math.max(2, Math.round(frame.width / 2));
    device.height = Math.max(2, Math.round(frame.height / 2));
    const ctx = device.getContext("2d");
    if (ctx) {
      ctx.setTransform(0.5, 0, 0, 0.5, 0, 0);
      drawDeviceFrame(ctx, frame, layout, brandColor ?? "#2563EB", "Kanit", "");
    }
  }
  return key;
}

function paintCard(
  card: HTMLCanvasElement,
  segment: MontageSegment | undefined,
  t: number,
  props: VoiceoverPlayerProps,
) {
  const prepared = segment?.visual.kind === "card" ? props.cards?.[segment.sceneId] : undefined;
  card.hidden = !prepared;
  if (!prepared || !segment) return;
  // Laid out in the render's frame, drawn smaller: the lines break where the render's do.
  const { width, height } = cardFrame(props.ratio);
  if (card.width !== width) card.width = width;
  if (card.height !== height) card.height = height;
  const ctx = card.getContext("2d") as Ctx2D | null;
  const into = cardTimeAt(
    segment.end - segment.start,
    prepared.scene.durationSec,
    t - segment.start,
  );
  const scale = width / prepared.scene.frame.width;
  if (ctx) drawCardFrame(ctx, prepared.scene, into, prepared.assets, scale);
}
