// Samples of the channel's keyword pop-up drawn with the render's own drawing: a still of each
// look, and the chosen look in its motion, looping (still when the creator prefers less motion).
import { useEffect, useRef } from "react";
import { popupState } from "../../lib/captions/motion";
import type { Ctx2D } from "../../lib/captions";
import { prepareFont, type BrandFontFile } from "../../lib/fonts/loader";
import {
  drawPopupFrame,
  HIT_SEC,
  type PopupHit,
  type PopupLook,
  type PopupPaint,
  type PopupSettings,
} from "../../lib/popups";

export const PREVIEW_FRAME = { width: 216, height: 384 } as const;
/** Where a still sample stands: the pop-up settled, before it fades. */
const STILL_AT = 0.8;
const LOOP_PAD = 0.5;

export interface KeywordPaint {
  accent: string;
  font: string;
  weight?: number;
  brandFonts?: readonly BrandFontFile[];
  /** The caption position of the channel: the pop-up keeps clear of it. */
  subtitlePosition?: string;
}

/** The sample hit: "ลด 50%", with 💸 before it when emoji are on. */
export function sampleHit(settings: PopupSettings, look: PopupLook): PopupHit {
  return {
    id: "sample",
    sceneId: "",
    t: 0,
    end: HIT_SEC,
    text: "ลด 50%",
    word: "ลด",
    look,
    motion: settings.motion,
    place: settings.place,
    emoji: settings.emoji === "auto" ? "💸" : null,
    emojiAt: "before",
  };
}

export function samplePaint(settings: PopupSettings, paint: KeywordPaint): PopupPaint {
  return {
    accent: paint.accent,
    font: paint.font,
    ...(paint.weight ? { weight: paint.weight } : {}),
    ...(paint.brandFonts ? { brandFonts: paint.brandFonts } : {}),
    subtitlePosition: paint.subtitlePosition === "middle" ? "middle" : "bottom",
    place: settings.place,
    emoji: settings.emoji,
  };
}

const reducedMotion = () =>
  typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

export function KeywordPreview(props: {
  settings: PopupSettings;
  look: PopupLook;
  paint: KeywordPaint;
  animated?: boolean;
  /** Shown width in CSS pixels. */
  width: number;
  label: string;
  selected?: boolean;
}) {
  const ref = useRef<HTMLCanvasElement>(null);
  const hit = sampleHit(props.settings, props.look);
  const paint = samplePaint(props.settings, props.paint);
  const key = JSON.stringify([hit, { ...paint, brandFonts: undefined }, props.animated]);

  useEffect(() => {
    const ctx = ref.current?.getContext("2d") as Ctx2D | null | undefined;
    if (!ctx) return;
    let live = true;
    let frame = 0;
    const still = !props.animated || reducedMotion();
    const draw = (p: number) =>
      drawPopupFrame(ctx, PREVIEW_FRAME, hit, popupState(hit.motion, p, HIT_SEC), paint);
    const run = () => {
      if (!live) return;
      if (still) {
        draw(STILL_AT);
        return;
      }
      const began = performance.now();
      const tick = (now: number) => {
        if (!live) return;
        draw(((now - began) / 1000) % (HIT_SEC + LOOP_PAD));
        frame = requestAnimationFrame(tick);
      };
      frame = requestAnimationFrame(tick);
    };
    // The render's font first, so the sample shows the letters the clip will have.
    void prepareFont(paint.font, paint.weight ?? 800, paint.brandFonts ?? []).then(run, run);
    return () => {
      live = false;
      cancelAnimationFrame(frame);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  return (
    <canvas
      ref={ref}
      role="img"
      aria-label={props.label}
      width={PREVIEW_FRAME.width}
      height={PREVIEW_FRAME.height}
      className={props.selected ? "st-kw-preview is-selected" : "st-kw-preview"}
      style={{
        width: props.width,
        height: (props.width * PREVIEW_FRAME.height) / PREVIEW_FRAME.width,
        background: "linear-gradient(180deg, #334155, #0f172a)",
        borderRadius: 6,
        outline: props.selected ? "2px solid currentColor" : undefined,
        outlineOffset: 2,
      }}
    />
  );
}
