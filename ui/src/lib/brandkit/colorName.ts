// Thai names of colours, for swatches and colour choices: common colours by a fixed table, the
// rest from hue, saturation and lightness.
import { parseHex } from "./color";

const NAMED: Readonly<Record<string, string>> = {
  "#FFFFFF": "ขาว",
  "#000000": "ดำ",
  "#111111": "ดำ",
  "#FFE600": "เหลือง",
  "#FFD400": "เหลือง",
  "#FFFF00": "เหลือง",
  "#FFC107": "เหลืองอำพัน",
  "#F59E0B": "เหลืองอำพัน",
  "#FF9F0A": "ส้ม",
  "#FFA500": "ส้ม",
  "#FF0000": "แดง",
  "#FF2D55": "แดง",
  "#E11D48": "แดง",
  "#FFC0CB": "ชมพู",
  "#E879F9": "ชมพู",
  "#800080": "ม่วง",
  "#7C3AED": "ม่วง",
  "#0000FF": "น้ำเงิน",
  "#2563EB": "น้ำเงิน",
  "#22D3EE": "ฟ้า",
  "#00FFFF": "ฟ้า",
  "#87CEEB": "ฟ้า",
  "#00FF00": "เขียว",
  "#A3E635": "เขียว",
  "#22C55E": "เขียว",
  "#808080": "เทา",
  "#9CA3AF": "เทา",
};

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

/** The Thai name of a hex colour; text that is not a 3- or 6-digit hex colour comes back as is. */
export function thaiColorName(value: string): string {
  if (!/^#?(?:[0-9a-f]{3}|[0-9a-f]{6})$/iu.test(value.trim())) return value;
  const rgb = parseHex(value)!;
  const hex =
    `#${[rgb.r, rgb.g, rgb.b].map((v) => v.toString(16).padStart(2, "0")).join("")}`.toUpperCase();
  const known = NAMED[hex];
  if (known) return known;
  const r = rgb.r / 255;
  const g = rgb.g / 255;
  const b = rgb.b / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  const d = max - min;
  const s = d === 0 ? 0 : d / (1 - Math.abs(2 * l - 1));
  let h = 0;
  if (d !== 0) {
    if (max === r) h = 60 * (((g - b) / d + 6) % 6);
    else if (max === g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  if (l >= 0.95) return "ขาว";
  if (l <= 0.1) return "ดำ";
  if (s < 0.15) return l > 0.75 ? "เทาอ่อน" : l < 0.3 ? "เทาเข้ม" : "เทา";
  if (h >= 12 && h <= 50 && l < 0.35) return "น้ำตาล";
  const name = HUES.find(([bound]) => h < bound)![1];
  if (l > 0.8) return `${name}อ่อน`;
  if (l < 0.25) return `${name}เข้ม`;
  return name;
}
