// Thai names of colours, for labels of colour choices and swatch titles: the common colours of
// the page by their own names, any other colour by its hue, saturation and lightness.
import { parseColor } from "./colors";

const NAMED: Readonly<Record<string, string>> = {
  "#FFFFFF": "ขาว",
  "#000000": "ดำ",
  "#111827": "ดำ",
  "#FDE047": "เหลือง",
  "#FACC15": "เหลือง",
  "#F59E0B": "เหลืองอำพัน",
  "#F97316": "ส้ม",
  "#E11D48": "แดง",
  "#EF4444": "แดง",
  "#EC4899": "ชมพู",
  "#7C3AED": "ม่วง",
  "#2563EB": "น้ำเงิน",
  "#3B82F6": "น้ำเงิน",
  "#06B6D4": "ฟ้า",
  "#10B981": "เขียว",
  "#64748B": "เทา",
};

// Each name holds up to (not including) its bound; 361 closes the circle back to red.
const HUES: readonly [number, string][] = [
  [12, "แดง"],
  [40, "ส้ม"],
  [68, "เหลือง"],
  [165, "เขียว"],
  [205, "ฟ้า"],
  [250, "น้ำเงิน"],
  [290, "ม่วง"],
  [340, "ชมพู"],
  [361, "แดง"],
];

/** Hue in degrees (0 up to 360), saturation and lightness (0 to 1). */
export function hsl(color: string): { h: number; s: number; l: number } | undefined {
  const rgb = parseColor(color);
  if (!rgb) return undefined;
  const r = rgb.r / 255;
  const g = rgb.g / 255;
  const b = rgb.b / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  const d = max - min;
  if (d === 0) return { h: 0, s: 0, l };
  const s = d / (1 - Math.abs(2 * l - 1));
  let h: number;
  if (max === r) h = ((g - b) / d) % 6;
  else if (max === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  h *= 60;
  if (h < 0) h += 360;
  return { h, s, l };
}

/** The Thai name of a "#" colour of 3 or 6 hex digits; any other text comes back unchanged. */
export function colorName(color: string): string {
  const rgb = parseColor(color);
  if (!rgb) return color;
  const hex = `#${[rgb.r, rgb.g, rgb.b].map((v) => v.toString(16).padStart(2, "0")).join("")}`;
  const named = NAMED[hex.toUpperCase()];
  if (named) return named;
  const { h, s, l } = hsl(color)!;
  if (l >= 0.95) return "ขาว";
  if (l <= 0.1) return "ดำ";
  if (s < 0.15) return l > 0.75 ? "เทาอ่อน" : l < 0.3 ? "เทาเข้ม" : "เทา";
  if (h >= 12 && h <= 50 && l < 0.35) return "น้ำตาล";
  const base = HUES.find(([bound]) => h < bound)![1];
  return l > 0.8 ? `${base}อ่อน` : l < 0.25 ? `${base}เข้ม` : base;
}
