// A card drawn live with the same renderer as the card videos: looping while playing, one telling
// frame when still (or when the creator prefers less motion).
import { useEffect, useRef, useState } from "react";
import { prepareCard, type PreparedCard } from "../../lib/cards/encode";
import { drawCardFrame } from "../../lib/cards/draw";
import type { CardSpec } from "../../lib/cards/cardRecord";
import type { Ctx2D } from "../../lib/captions";
import type { BrandFontFile } from "../../lib/fonts/loader";
import type { CardTheme } from "../../lib/style";
import { thCover } from "../../i18n/thCover";
import { Button } from "../../ui";

const T = thCover.cardEditor;

/** The frame a still preview shows: mid-way for a name strip, else just before the end. */
export function stillTime(spec: CardSpec): number {
  return spec.template === "lower-third"
    ? spec.durationSec / 2
    : Math.max(0, spec.durationSec - 0.05);
}

const reducedMotion = () =>
  typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

export function CardPreview(props: {
  spec: CardSpec;
  theme: CardTheme;
  frame: { width: number; height: number };
  brandFonts?: readonly BrandFontFile[];
  width?: number;
  label?: string;
  still?: boolean;
}) {
  const { spec, theme, brandFonts } = props;
  const { width: frameW, height: frameH } = props.frame;
  const width = props.width ?? 200;
  const height = Math.round((width * frameH) / frameW);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [prepared, setPrepared] = useState<PreparedCard | null>(null);
  const still = props.still === true || reducedMotion();
  const [playing, setPlaying] = useState(!still);
  // Where the loop was when it stopped, so playing again resumes there.
  const clock = useRef(0);

  useEffect(() => {
    let live = true;
    setPrepared(null);
    prepareCard(spec, theme, { width: frameW, height: frameH }, brandFonts ?? []).then(
      (p) => live && setPrepared(p),
      () => live && setPrepared(null),
    );
    return () => {
      live = false;
    };
  }, [spec, theme, frameW, frameH, brandFonts]);

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext("2d") as Ctx2D | null | undefined;
    if (!canvas || !ctx || !prepared) return;
    const scale = Math.min(2, globalThis.devicePixelRatio || 1);
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
    // The card renderer draws a whole frame from a clean transform, as the encoder's canvas is
    // the frame itself: it draws at the frame's size here too, and the preview shows it scaled.
    const full = document.createElement("canvas");
    full.width = frameW;
    full.height = frameH;
    const fullCtx = full.getContext("2d") as Ctx2D | null;
    if (!fullCtx) return;
    const draw = (t: number) => {
      drawCardFrame(fullCtx, prepared.scene, t, prepared.assets);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      ctx.drawImage(full, 0, 0, canvas.width, canvas.height);
    };
    const length = spec.durationSec;
    if (still || !playing) {
      draw(still ? stillTime(spec) : Math.min(clock.current, length - 0.001));
      return;
    }
    let raf = 0;
    let last = performance.now();
    const tick = (now: number) => {
      clock.current = (clock.current + (now - last) / 1000) % (length + 0.8);
      last = now;
      draw(Math.min(clock.current, length - 0.001));
      raf = requestAnimationFrame(tick);
    };
    raf = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(raf);
  }, [prepared, playing, still, spec, width, height, frameW, frameH]);

  return (
    <div className="card-preview">
      <canvas
        ref={canvasRef}
        role="img"
        aria-label={props.label ?? T.previewLabel}
        style={{
          width,
          height,
          background: "repeating-conic-gradient(#c8c8c8 0% 25%, #e8e8e8 0% 50%) 0 0 / 16px 16px",
        }}
      />
      {!still && (
        <Button size="sm" variant="ghost" onClick={() => setPlaying((p) => !p)}>
          {playing ? T.pause : T.play}
        </Button>
      )}
    </div>
  );
}
