// What the live preview phone of the style screen draws, worked out from the channel style: the
// sample subtitle's size, colours, place and words, the hook accent, the picture grade and the
// logo's size.
import { styleTheme } from "../../lib/style/themes";
import { isHexColor } from "../../lib/style/colors";
import type { ChannelStyle, SubtitleStyle } from "../../lib/project/types";

export type PreviewView = "intro" | "content" | "outro";

/** The phone is 270 px wide; a subtitle of size 82 is drawn at 20 px on it. */
export const PHONE_WIDTH = 270;

export function previewSubtitlePx(size: unknown): number {
  const n = typeof size === "number" && Number.isFinite(size) ? size : 82;
  return Math.round((n / 82) * 20);
}

export function gradeFilter(grade: unknown): string | undefined {
  switch (grade) {
    case "vivid":
      return "saturate(1.25) contrast(1.05)";
    case "warm":
      return "sepia(0.25) saturate(1.1)";
    case "cinematic":
      return "contrast(1.15) saturate(0.85)";
    default:
      return undefined;
  }
}

const hex = (v: unknown): string | undefined => (isHexColor(v) ? v : undefined);
const same = (a: string, b: string) => a.toUpperCase() === b.toUpperCase();

/** The colour of emphasised words, or none when nothing is emphasised. */
export function emphasisColour(
  subtitle: Partial<SubtitleStyle>,
  brand: string,
): string | undefined {
  if (subtitle.emphasis === "none") return undefined;
  const own = hex(subtitle.emphasisColor);
  if (own) return own;
  if (subtitle.emphasis === "karaoke") return "#FDE047";
  return same(brand, "#111827") ? "#FF4D6D" : brand;
}

export function outlineColour(subtitle: Partial<SubtitleStyle>): string {
  const own = hex(subtitle.outlineColor);
  if (own) return own;
  return typeof subtitle.color === "string" && same(subtitle.color, "#111827")
    ? "#FFFFFF"
    : "#000000";
}

/** The hook's accent word colour: the theme accent, else the emphasis colour, else white. */
export function hookAccent(style: ChannelStyle, brand: string): string {
  return styleTheme(style.theme).accent ?? emphasisColour(style.subtitle ?? {}, brand) ?? "#FFFFFF";
}

/** The sample subtitle: its plain part and the emphasised word, by line break. */
export function subtitleSample(subtitle: Partial<SubtitleStyle>): {
  lead: string;
  word: string;
  tail: string;
} {
  if (subtitle.lineBreak === "word") return { lead: "", word: "ทุกแก้ว", tail: "" };
  const tail =
    subtitle.lineBreak === "sentence" && subtitle.singleLine !== true ? " เปิดเจ็ดโมงเช้า" : "";
  return { lead: "กาแฟคั่วสด", word: "ทุกแก้ว", tail };
}

/** The words of the motion sample, by line break, and the index of the popped word. */
export function motionWords(subtitle: Partial<SubtitleStyle>): { words: string[]; pop: number } {
  if (subtitle.lineBreak === "word") return { words: ["ทุกแก้ว"], pop: 0 };
  const words = ["กาแฟ", "คั่ว", "สด", "ทุกแก้ว"];
  if (subtitle.lineBreak === "sentence" && subtitle.singleLine !== true)
    words.push(" เปิด", "เจ็ดโมงเช้า");
  return { words, pop: 3 };
}

/** Where the subtitle sits on the phone, as CSS offsets. */
export function subtitlePlace(position: unknown): { top?: string; bottom?: string } {
  if (position === "top") return { top: "150px" };
  if (position === "middle") return { top: "58%" };
  return { bottom: "90px" };
}

/** The logo's width on the phone: its share of the video width (default 12 %). */
export function logoWidth(sizePct: unknown): number {
  const pct = typeof sizePct === "number" && Number.isFinite(sizePct) ? sizePct : 12;
  return Math.round((PHONE_WIDTH * pct) / 100);
}

/** A bumper clip's length: "<n> วิ" under a minute, else "m:ss นาที". */
export function clipLengthText(sec: number): string {
  const s = Math.round(sec);
  if (s < 60) return `${s} วิ`;
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")} นาที`;
}
