// The laid-out card: its elements with their boxes in pixels and their animations, for one frame
// size. Built by ./layout.ts, drawn by ./draw.ts.

import type { CardPalette } from "../style";

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export type AnimKind =
  | "none"
  | "fade"
  | "rise"
  | "drop"
  | "pop"
  | "slide-left"
  | "slide-right"
  | "grow-x"
  | "grow-y"
  | "wipe";

export interface Anim {
  kind: AnimKind;
  at: number;
  dur: number;
  out?: { at: number; dur: number };
}

interface ElementBase {
  id: string;
  box: Box;
  anim?: Anim;
}

export interface TextElement extends ElementBase {
  kind: "text";
  lines: string[];
  widths: number[];
  px: number;
  lineHeight: number;
  font: string;
  color: string;
  accent: string;
  emphasis: string[];
  align: "center" | "left";
  /** Seconds between the lines' entrances (0: together). */
  lineStagger: number;
}

export interface RectElement extends ElementBase {
  kind: "rect";
  radius: number;
  fill?: string;
  stroke?: string;
  strokeW?: number;
  opacity?: number;
  /** From this time the box pulses for 1.25 s. */
  pulseFrom?: number;
}

export interface CircleElement extends ElementBase {
  kind: "circle";
  fill?: string;
  stroke?: string;
  strokeW?: number;
  opacity?: number;
  label?: { text: string; font: string; px: number; color: string };
}

export interface CounterElement extends ElementBase {
  kind: "counter";
  value: number;
  decimals: number;
  prefix: string;
  suffix: string;
  font: string;
  px: number;
  affixScale: number;
  color: string;
  affixColor: string;
  prefixW: number;
  numberW: number;
  count: { at: number; dur: number };
}

export interface LineElement extends ElementBase {
  kind: "line";
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  width: number;
  color: string;
}

export interface BarElement extends ElementBase {
  kind: "bar";
  fill: string;
  radius: number;
  value: number;
  decimals: number;
  unit: string;
  labelFont: string;
  labelPx: number;
  labelColor: string;
  labelW: number;
}

export interface ImageElement extends ElementBase {
  kind: "image";
  src: "logo";
  plate?: string;
  fit: number;
}

export type CardElement =
  | TextElement
  | RectElement
  | CircleElement
  | CounterElement
  | LineElement
  | BarElement
  | ImageElement;

export interface Blob {
  x: number;
  y: number;
  r: number;
  alpha: number;
}

export interface Ring {
  x: number;
  y: number;
  r: number;
  line: number;
  alpha: number;
}

export interface CardScene {
  frame: { width: number; height: number };
  durationSec: number;
  palette: CardPalette;
  transparent: boolean;
  decor: { blobs: Blob[]; rings: Ring[] } | null;
  elements: CardElement[];
  area: Box;
  forced: boolean;
  scale: number;
}
