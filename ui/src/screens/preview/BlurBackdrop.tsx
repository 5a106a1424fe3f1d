// Behind a contained picture: the first range's poster drawn into a tiny canvas (28 px on its
// longer side, the frame's aspect) and stretched over the frame, which blurs it for nothing.
import { useEffect, useRef } from "react";

const LONG_SIDE = 28;

export function backdropSize(aspect: number): { width: number; height: number } {
  const wide = aspect >= 1;
  const short = Math.max(2, Math.round(wide ? LONG_SIDE / aspect : LONG_SIDE * aspect));
  return wide ? { width: LONG_SIDE, height: short } : { width: short, height: LONG_SIDE };
}

export function BlurBackdrop(props: { poster: string; aspect: number }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const size = backdropSize(props.aspect);
  useEffect(() => {
    const canvas = ref.current;
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return;
    let live = true;
    const image = new Image();
    image.onload = () => {
      if (!live || !image.naturalWidth || !image.naturalHeight) return;
      const { width: W, height: H } = canvas;
      const scale = Math.max(W / image.naturalWidth, H / image.naturalHeight) * 1.25;
      const w = image.naturalWidth * scale;
      const h = image.naturalHeight * scale;
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = "high";
      ctx.clearRect(0, 0, W, H);
      ctx.drawImage(image, (W - w) / 2, (H - h) / 2, w, h);
      ctx.fillStyle = "rgba(0,0,0,.2)";
      ctx.fillRect(0, 0, W, H);
    };
    image.src = props.poster;
    return () => {
      live = false;
    };
  }, [props.poster, size.width, size.height]);
  return (
    <canvas
      ref={ref}
      className="scene-player__backdrop"
      width={size.width}
      height={size.height}
      aria-hidden
      data-freeze-skip
    />
  );
}
