// Captions of a dub: the translation of each placed line broken into lines and captions by
// weighted width, timed in proportion to their length over the line's placement; in `dual` mode
// each caption also carries its part of the Thai.
import type { SubtitleStyle } from "../project/types";
import { cueStyle } from "../thai/cues";
import { graphemes } from "../thai/graphemes";
import type { SubtitleCue } from "../thai/types";
import type { DubPlacement } from "./fit";
import type { DubLanguage } from "./languages";
import type { DubSegment } from "./segments";

export type DubCaptionMode = "translated" | "dual" | "off";

export interface DubCaptionLook {
  /** Characters of one caption line. */
  lineChars: number;
  /** Lines of one caption. */
  lines: number;
  /** The characters a caption aims at. */
  targetChars: number;
}

export interface DubCaption {
  start: number;
  end: number;
  text: string;
  /** The Thai under it (dual mode). */
  second?: string;
}

const WIDE =
  /[\u1100-\u115F\u2E80-\uA4CF\uAC00-\uD7A3\uF900-\uFAFF\uFE30-\uFE4F\uFF00-\uFF60\uFFE0-\uFFE6]/u;
const MYANMAR = /[\u1000-\u109F]/u;
const CLOSING = /^[.,!?;:…)\]}»”’、。，！？；：）」』】]+$/u;
const OPENING = /^[(\[{«“‘「『【]+$/u;
const ENDS = /[.,!?:;…。，！？：；]$/u;
const r3 = (n: number) => Math.round(n * 1000) / 1000;

/** Width of a text: CJK and full-width 1.8, Myanmar 1.2, blanks 0.5, others 1. */
export function textWeight(text: string): number {
  let w = 0;
  for (const g of graphemes(text)) {
    if (/^\s+$/.test(g)) w += 0.5;
    else if (WIDE.test(g)) w += 1.8;
    else if (MYANMAR.test(g)) w += 1.2;
    else w += 1;
  }
  return w;
}

/** The translation's words: segmented by language, punctuation kept with its word. */
function words(text: string, language: DubLanguage, width: number): string[] {
  const raw: string[] = language.spaced
    ? text.split(/\s+/).filter(Boolean)
    : [...new Intl.Segmenter(language.code, { granularity: "word" }).segment(text)]
        .map((s) => s.segment)
        .filter((s) => s.trim() !== "");
  const out: string[] = [];
  let pending = "";
  for (const piece of raw) {
    if (OPENING.test(piece)) {
      pending += piece;
      continue;
    }
    if (CLOSING.test(piece) && out.length > 0) {
      out[out.length - 1] += piece;
      continue;
    }
    out.push(pending + piece);
    pending = "";
  }
  if (pending) out.push(pending);
  // A word wider than a line is broken into its characters.
  return out.flatMap((word) => (textWeight(word) > width ? graphemes(word) : [word]));
}

/** Splits a text into `parts` pieces of about equal weight (at grapheme boundaries). */
function splitByWeight(text: string, parts: number): string[] {
  if (parts <= 1) return [text];
  const chars = graphemes(text);
  const total = textWeight(text);
  const out: string[] = [];
  let current = "";
  let acc = 0;
  for (const ch of chars) {
    current += ch;
    acc += textWeight(ch);
    if (out.length < parts - 1 && acc >= (total * (out.length + 1)) / parts) {
      out.push(current.trim());
      current = "";
    }
  }
  out.push(current.trim());
  while (out.length < parts) out.push("");
  return out;
}

export function dubCaptions(
  placements: readonly DubPlacement[],
  segments: readonly Pick<DubSegment, "id" | "text" | "source">[],
  language: DubLanguage,
  mode: DubCaptionMode,
  look: DubCaptionLook,
): DubCaption[] {
  if (mode === "off") return [];
  const width = Math.max(8, look.lineChars * 1.05);
  const perCaption = mode === "dual" ? 1 : Math.max(1, look.lines);
  const target = Math.max(0.6 * width, Math.min(width * perCaption, 1.6 * look.targetChars));
  const join = (a: string, b: string) => (a === "" ? b : language.spaced ? `${a} ${b}` : a + b);
  const out: DubCaption[] = [];
  for (const placement of placements) {
    const segment = segments.find((s) => s.id === placement.id);
    const text = segment?.text.trim() ?? "";
    if (!segment || !text) continue;
    const captions: string[][] = [];
    let lines: string[] = [""];
    const close = () => {
      if (lines.some((l) => l !== "")) captions.push(lines.filter((l) => l !== ""));
      lines = [""];
    };
    for (const word of words(text, language, width)) {
      const line = lines[lines.length - 1]!;
      const next = join(line, word);
      if (line !== "" && textWeight(next) > width) {
        if (lines.length >= perCaption) {
          close();
          lines[0] = word;
        } else lines.push(word);
      } else lines[lines.length - 1] = next;
      const weight = textWeight(lines.join(" "));
      if (weight >= target || (ENDS.test(word) && weight >= 0.4 * target)) close();
    }
    close();
    const texts = captions.map((c) => c.join("\n"));
    const weights = texts.map((t) => Math.max(1, textWeight(t)));
    const total = weights.reduce((a, b) => a + b, 0);
    const thai = mode === "dual" ? splitByWeight(segment.source, texts.length) : [];
    let at = placement.at;
    texts.forEach((t, i) => {
      const length = (placement.length * weights[i]!) / total;
      const caption: DubCaption = { start: r3(at), end: r3(at + length), text: t };
      if (mode === "dual") caption.second = thai[i] ?? "";
      out.push(caption);
      at += length;
    });
  }
  return out;
}

/** The caption sizes of the channel's subtitle style on a frame, as the dub's captions use them. */
export function dubCaptionLook(
  subtitle: Partial<SubtitleStyle> | undefined,
  frame: { width: number; height: number },
): DubCaptionLook {
  const style = cueStyle({
    lineBreak: subtitle?.lineBreak,
    frameWidth: frame.width,
    frameHeight: frame.height,
    size: typeof subtitle?.size === "number" ? subtitle.size : undefined,
    singleLine: subtitle?.singleLine === true,
  });
  return { lineChars: style.maxLineChars, lines: style.maxLines, targetChars: style.targetChars };
}

/**
 * A dub caption as a subtitle cue: its lines (the Thai under them in dual mode) and no word
 * timings, since the translation was never spoken word by word on this timeline.
 */
export function dubCaptionCue(caption: DubCaption): SubtitleCue {
  const lines = caption.text.split("\n").filter((line) => line !== "");
  if (caption.second) lines.push(caption.second);
  return {
    start: caption.start,
    end: caption.end,
    text: lines.join(" "),
    lines,
    tokens: [],
    group: 0,
  };
}
