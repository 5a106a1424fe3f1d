// Colour arithmetic of the page's drawings: colours are "#" with three or six hex digits.

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

const HEX = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i;

export function isHexColor(value: unknown): value is string {
  return typeof value === "string" && HEX.test(value.trim());
}

export function parseColor(color: string): Rgb | undefined {
  const m = HEX.exec(color.trim());
  if (!m) return undefined;
  let hex = m[1]!;
  if (hex.length === 3) hex = [...hex].map((c) => c + c).join("");
  return {
    r: parseInt(hex.slice(0, 2), 16),
    g: parseInt(hex.slice(2, 4), 16),
    b: parseInt(hex.slice(4, 6), 16),
  };
}

export function toHex({ r, g, b }: Rgb): string {
  const part = (v: number) =>
    Math.round(Math.min(255, Math.max(0, v)))
      .toString(16)
      .padStart(2, "0");
  return `#${part(r)}${part(g)}${part(b)}`.toUpperCase();
}

function linear(channel: number): number {
  const c = channel / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

/** sRGB relative luminance (0 black … 1 white); undefined for a colour that cannot be read. */
export function luminance(color: string): number | undefined {
  const rgb = parseColor(color);
  if (!rgb) return undefined;
  return 0.2126 * linear(rgb.r) + 0.7152 * linear(rgb.g) + 0.0722 * linear(rgb.b);
}

/** (L1 + 0.05) / (L2 + 0.05) with the lighter colour first; 1 when either cannot be read. */
export function contrastRatio(a: string, b: string): number {
  const la = luminance(a);
  const lb = luminance(b);
  if (la === undefined || lb === undefined) return 1;
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** White or near-black text, whichever reads on the background (unreadable counts as 0.3). */
export function textOn(background: string): string {
  return (luminance(background) ?? 0.3) > 0.45 ? "#111111" : "#FFFFFF";
}

/** `a` mixed toward `b` by `share` (0 → a, 1 → b), linearly per channel. */
export function mixColour(a: string, b: string, share: number): string {
  const x = parseColor(a);
  const y = parseColor(b);
  if (!x) return b;
  if (!y) return a;
  const t = Math.min(1, Math.max(0, share));
  return toHex({ r: x.r + (y.r - x.r) * t, g: x.g + (y.g - x.g) * t, b: x.b + (y.b - x.b) * t });
}

/** `color` pushed toward `toward` in steps of 0.15 until it contrasts `target` with `background`. */
export function ensureContrast(
  color: string,
  background: string,
  toward: string,
  target = 2.6,
): string {
  let current = color;
  for (let step = 1; step <= 7 && contrastRatio(current, background) < target; step++) {
    current = mixColour(color, toward, Math.min(1, step * 0.15));
  }
  return current;
}
