// Frame sizes of a clip ratio and the files the page draws for a render.

export interface Frame {
  width: number;
  height: number;
}

/** The frame of a ratio at 1080 px on the short side ("9:16" and unknown ratios: portrait). */
export function ratioFrame(ratio: string): Frame {
  switch (ratio) {
    case "1:1":
      return { width: 1080, height: 1080 };
    case "4:5":
      return { width: 1080, height: 1350 };
    case "16:9":
      return { width: 1920, height: 1080 };
    default:
      return { width: 1080, height: 1920 };
  }
}

/** render/{clip}/captions/{w}x{h}/{nnn}.png, or its animated variant …_m{kk}.png. */
export function captionImagePath(
  clipId: string,
  frame: Frame,
  index: number,
  variant?: number,
): string {
  const base = `render/${clipId}/captions/${frame.width}x${frame.height}/${String(index).padStart(3, "0")}`;
  return variant === undefined ? `${base}.png` : `${base}_m${String(variant).padStart(2, "0")}.png`;
}

/** The static image of an animated variant's name ("012_m03.png" → "012.png"). */
export function captionBasePath(path: string): string {
  return path.replace(/_m\d{2}\.png$/, ".png");
}
