// A cover drawn live with the same layout and drawing as the saved files, over the chosen picture
// or a stand-in figure, optionally with the safe-area guides.
import { useEffect, useRef } from "react";
import type { Ctx2D } from "../../lib/captions";
import type { Box } from "../../lib/cover/frames";
import { canvasMeasure, prepareTitle } from "../../lib/cover/render";
import type { TitleLines, TitleTemplate } from "../../lib/cover/templates";
import { drawGuides, drawTitle, layoutTitle, type TitleLayout } from "../../lib/cover/title";
import { drawPlaceholder, PLACEHOLDER_SUBJECT } from "./placeholder";
import type { BrandFontFile } from "../../lib/fonts/loader";

type Drawable = CanvasImageSource & { width: number; height: number };

export interface CoverCanvasProps {
  frame: { width: number; height: number };
  template: TitleTemplate;
  lines: TitleLines;
  picture?: Drawable | undefined;
  subject?: Box | undefined;
  logo?: Drawable | undefined;
  channelName?: string;
  brandFonts?: readonly BrandFontFile[];
  guides?: boolean;
  /** Shown width in CSS pixels; the canvas keeps the frame's aspect. */
  width: number;
  label: string;
  onLayout?: (overlapsSubject: boolean, layout: TitleLayout) => void;
}

export function CoverCanvas(props: CoverCanvasProps) {
  const ref = useRef<HTMLCanvasElement>(null);
  const onLayout = useRef(props.onLayout);
  onLayout.current = props.onLayout;
  const { frame, template, lines, picture, subject, logo, channelName, brandFonts, guides } = props;
  const key = JSON.stringify([frame, template, lines, subject, channelName, guides]);

  useEffect(() => {
    let live = true;
    const canvas = ref.current;
    const ctx = canvas?.getContext("2d") as Ctx2D | null | undefined;
    if (!canvas || !ctx) return;
    void prepareTitle(template, brandFonts).then(() => {
      if (!live) return;
      const scale = Math.min(1, (2 * props.width) / frame.width);
      const W = Math.round(frame.width * scale);
      const H = Math.round(frame.height * scale);
      canvas.width = W;
      canvas.height = H;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.fillStyle = "#111111";
      ctx.fillRect(0, 0, W, H);
      ctx.scale(scale, scale);
      if (!picture) drawPlaceholder(ctx, frame.width, frame.height);
      const avoid = picture ? subject : PLACEHOLDER_SUBJECT;
      const layout = layoutTitle({
        frame,
        template,
        text: lines,
        measure: canvasMeasure(ctx),
        hasLogo: !!logo,
        ...(avoid ? { avoid } : {}),
        ...(channelName ? { channelName } : {}),
      });
      drawTitle(ctx, layout, {
        clear: false,
        ...(picture ? { picture } : {}),
        ...(logo ? { logo } : {}),
        ...(picture && subject
          ? { subject: { x: subject.x + subject.w / 2, y: subject.y + subject.h / 2 } }
          : {}),
      });
      if (guides) drawGuides(ctx, frame);
      onLayout.current?.(layout.overlapsSubject, layout);
    });
    return () => {
      live = false;
    };
    // The key stands for the drawn values; pictures are compared by identity.
  }, [key, picture, logo, brandFonts, props.width]);

  return (
    <canvas
      ref={ref}
      role="img"
      aria-label={props.label}
      style={{ width: props.width, height: (props.width * frame.height) / frame.width }}
    />
  );
}
