// Laying a card out for a frame: the card area and units, the template's recipe tried at
// shrinking scales until it fits, and the forced plain layout when none does.

import { textLength } from "../thai";
import { hash53, stableJson, type CardFont, type CardPalette } from "../style";
import type {
  Anim,
  AnimKind,
  Box,
  CardElement,
  CardScene,
  CircleElement,
  RectElement,
  TextElement,
} from "./scene";
import { CARD_TEMPLATE_INFO, cardTemplateText, type CardSpec, type CardSpecOf } from "./cardRecord";
import { fitText, type Measure } from "./text";

export interface LayoutTheme {
  heading: CardFont;
  body: CardFont;
  palette: CardPalette;
  corner?: number;
  decor?: boolean;
  channelName: string;
  /** A logo image is at hand for `cta`. */
  hasLogo: boolean;
  logoFit?: number;
  /** The logo is drawn on a plate of this colour. */
  logoPlate?: string;
}

export type FrameShape = "portrait" | "landscape" | "square";

export function frameShape(width: number, height: number): FrameShape {
  const ratio = width / height;
  return ratio < 0.7 ? "portrait" : ratio > 1.3 ? "landscape" : "square";
}

/** The area a card's content sits in. */
export function cardArea(width: number, height: number): Box {
  const shape = frameShape(width, height);
  if (shape === "portrait") {
    const x = Math.round(0.08 * width);
    return { x, y: Math.round(0.11 * height), w: width - 2 * x, h: Math.round(0.69 * height) };
  }
  const x = Math.round(0.08 * width);
  const y = Math.round((shape === "landscape" ? 0.1 : 0.08) * height);
  return { x, y, w: width - 2 * x, h: height - 2 * y };
}

const round3 = (x: number): number => Math.round(x * 1000) / 1000;
const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));

/** Scales tried in turn: 1, 0.92, … down to 0.4. */
export const LAYOUT_SCALES: readonly number[] = (() => {
  const out: number[] = [];
  for (let s = 1; s > 0.4 + 1e-9; s = Math.round((s - 0.08) * 100) / 100) out.push(s);
  out.push(0.4);
  return out;
})();

class NoFit extends Error {}

interface Block {
  h: number;
  place(y: number): void;
}

class Builder {
  readonly elements: CardElement[] = [];
  readonly k: number;
  readonly shape: FrameShape;
  readonly cx: number;
  forced = false;
  private next = 0;

  constructor(
    readonly W: number,
    readonly H: number,
    readonly area: Box,
    readonly u: number,
    readonly s: number,
    readonly ts: number,
    readonly duration: number,
    readonly theme: LayoutTheme,
    readonly measure: Measure,
    readonly emphasis: string[],
    readonly strict: boolean,
  ) {
    this.k = u * s;
    this.shape = frameShape(W, H);
    this.cx = area.x + area.w / 2;
  }

  id(prefix: string): string {
    return `${prefix}${this.next++}`;
  }

  get p(): CardPalette {
    return this.theme.palette;
  }

  /** An entrance at `at` × the time scale, lasting `dur` × max(0.6, ts). */
  anim(kind: AnimKind, at: number, dur = 0.55): Anim {
    return { kind, at: round3(at * this.ts), dur: round3(dur * Math.max(0.6, this.ts)) };
  }

  /** Item start times of a stagger. */
  stagger(n: number, start: number, min: number, max: number): number[] {
    const window = Math.max(start, this.duration * 0.6);
    const step = n > 1 ? clamp((window - start) / (n - 1), min, max) : 0;
    return Array.from({ length: n }, (_, i) => round3(start + step * i));
  }

  fontOf(font: CardFont, px: number): string {
    return `${font.weight} ${px}px ${font.family}`;
  }

  text(
    content: string,
    o: {
      font: CardFont;
      size: number;
      min?: number;
      lines: number;
      width?: number;
      align?: "center" | "left";
      color: string;
      anim?: Anim;
      stagger?: number;
      x?: number;
      accent?: string;
    },
  ): TextElement {
    const px = o.size * this.k;
    const minPx = (o.min ?? 0.6 * o.size) * this.k;
    const width = o.width ?? this.area.w;
    const fitted = fitText(
      content,
      { maxPx: px, minPx, maxLines: o.lines, width, fontAt: (p) => this.fontOf(o.font, p) },
      this.measure,
    );
    if (fitted.forced) {
      if (this.strict) throw new NoFit();
      this.forced = true;
    }
    const font = this.fontOf(o.font, fitted.px);
    const lineHeight = Math.round(fitted.px * 1.42);
    const widths = fitted.lines.map((l) => this.measure(l, font));
    const align = o.align ?? "center";
    const x = o.x ?? this.area.x + (this.area.w - width) / 2;
    const el: TextElement = {
      id: this.id("t"),
      kind: "text",
      box: { x, y: 0, w: width, h: lineHeight * fitted.lines.length },
      lines: fitted.lines,
      widths,
      px: fitted.px,
      lineHeight,
      font,
      color: o.color,
      accent: o.accent ?? this.p.accent,
      emphasis: this.emphasis,
      align,
      lineStagger: o.stagger ?? 0,
    };
    if (o.anim) el.anim = o.anim;
    return el;
  }

  widest(t: TextElement): number {
    return Math.max(0, ...t.widths);
  }

  radius(r: number): number {
    const corner = this.theme.corner ?? 1;
    return corner === 1 ? r : r * corner;
  }

  rect(box: Box, o: Omit<RectElement, "id" | "kind" | "box">): RectElement {
    return { id: this.id("r"), kind: "rect", box, ...o, radius: this.radius(o.radius) };
  }

  add(...els: CardElement[]): void {
    this.elements.push(...els);
  }

  /** A text placed at `y` when its block is placed. */
  textBlock(t: TextElement): Block {
    return {
      h: t.box.h,
      place: (y) => {
        t.box.y = y;
        this.add(t);
      },
    };
  }

  /** Blocks stacked with a gap; the stack must fit the area's height. */
  stack(blocks: Block[], gap: number, alignment: number): void {
    const total = blocks.reduce((sum, b) => sum + b.h, 0) + gap * Math.max(0, blocks.length - 1);
    if (total > this.area.h + 0.5) throw new NoFit();
    let top = this.area.y + (this.area.h - total) * alignment;
    if (this.shape === "portrait") {
      top = clamp(this.H / 2 - total / 2, this.area.y, this.area.y + this.area.h - total);
    }
    for (const block of blocks) {
      block.place(top);
      top += block.h + gap;
    }
  }
}

type Recipe<T extends CardSpec["template"]> = (b: Builder, spec: CardSpecOf<T>) => void;

const titleRecipe: Recipe<"title"> = (b, spec) => {
  const { k, p } = b;
  const blocks: Block[] = [];
  if (spec.kicker) {
    const t = b.text(spec.kicker, {
      font: b.theme.heading,
      size: 44,
      min: 30,
      lines: 1,
      width: 0.8 * b.area.w,
      color: p.onAccent,
      anim: b.anim("pop", 0.05, 0.5),
    });
    const pillH = t.box.h + 2 * 10 * k;
    const pillW = b.widest(t) + 2 * 28 * k;
    blocks.push({
      h: pillH,
      place: (y) => {
        b.add(
          b.rect(
            { x: b.cx - pillW / 2, y, w: pillW, h: pillH },
            { radius: pillH / 2, fill: p.accent, anim: t.anim! },
          ),
        );
        t.box.y = y + 10 * k;
        b.add(t);
      },
    });
  }
  blocks.push(
    b.textBlock(
      b.text(spec.title, {
        font: b.theme.heading,
        size: b.shape === "portrait" ? 118 : 104,
        min: 54,
        lines: 4,
        color: p.fg,
        anim: b.anim("rise", 0.25, 0.65),
        stagger: round3(0.12 * b.ts),
      }),
    ),
  );
  const barW = Math.min(0.28 * b.area.w, 260 * k);
  blocks.push({
    h: 12 * k,
    place: (y) =>
      b.add(
        b.rect(
          { x: b.cx - barW / 2, y, w: barW, h: 12 * k },
          { radius: 6 * k, fill: p.accent, anim: b.anim("grow-x", 0.7, 0.6) },
        ),
      ),
  });
  if (spec.subtitle) {
    blocks.push(
      b.textBlock(
        b.text(spec.subtitle, {
          font: b.theme.body,
          size: 54,
          min: 34,
          lines: 3,
          color: p.muted,
          anim: b.anim("fade", 0.9, 0.6),
        }),
      ),
    );
  }
  b.stack(blocks, 36 * k, 0.45);
};

/** The number as the counter shows it: thousands separated by commas. */
export function formatCount(value: number, decimals: number): string {
  return value.toLocaleString("en-US", {
    minimumFractionDigits: decimals,
    maximumFractionDigits: decimals,
  });
}

const statRecipe: Recipe<"stat"> = (b, spec) => {
  const { k, p } = b;
  const decimals = spec.decimals ?? (Number.isInteger(spec.value) ? 0 : 1);
  const prefix = spec.prefix ?? "";
  const suffix = spec.suffix ?? "";
  const affixScale = /[\u0E00-\u0E7F]/.test(suffix) || textLength(suffix) > 2 ? 0.42 : 0.6;
  const font = b.theme.heading;
  const widthAt = (size: number) => {
    const affix = (t: string) =>
      t ? b.measure(t, b.fontOf(font, size * affixScale)) + 0.06 * size : 0;
    return (
      affix(prefix) +
      b.measure(formatCount(spec.value, decimals), b.fontOf(font, size)) +
      affix(suffix)
    );
  };
  const L = (b.shape === "landscape" ? 260 : 300) * k;
  const size = Math.max(
    40 * b.u,
    Math.min(L, Math.floor((L * b.area.w) / Math.max(1, widthAt(L)))),
  );
  const prefixW = prefix ? b.measure(prefix, b.fontOf(font, size * affixScale)) + 0.06 * size : 0;
  const numberW = b.measure(formatCount(spec.value, decimals), b.fontOf(font, size));
  const counterW = widthAt(size);
  const counterH = Math.round(1.15 * size);
  const blocks: Block[] = [
    {
      h: counterH,
      place: (y) =>
        b.add({
          id: b.id("c"),
          kind: "counter",
          box: { x: b.cx - counterW / 2, y, w: counterW, h: counterH },
          value: spec.value,
          decimals,
          prefix,
          suffix,
          font: b.fontOf(font, size),
          px: size,
          affixScale,
          color: p.accent,
          affixColor: p.fg,
          prefixW,
          numberW,
          count: { at: round3(0.15 * b.ts), dur: round3(1.3 * Math.max(0.6, b.ts)) },
          anim: b.anim("pop", 0.05, 0.5),
        }),
    },
  ];
  const barW = Math.min(0.6 * counterW, 0.5 * b.area.w);
  blocks.push({
    h: 12 * k,
    place: (y) =>
      b.add(
        b.rect(
          { x: b.cx - barW / 2, y, w: barW, h: 12 * k },
          { radius: 6 * k, fill: p.accent, anim: b.anim("grow-x", 0.55, 0.7) },
        ),
      ),
  });
  blocks.push(
    b.textBlock(
      b.text(spec.label, {
        font: b.theme.heading,
        size: 64,
        min: 40,
        lines: 3,
        color: p.fg,
        anim: b.anim("rise", 0.75, 0.6),
      }),
    ),
  );
  if (spec.note) {
    blocks.push(
      b.textBlock(
        b.text(spec.note, {
          font: b.theme.body,
          size: 36,
          min: 26,
          lines: 2,
          color: p.muted,
          anim: b.anim("fade", 1.3, 0.5),
        }),
      ),
    );
  }
  b.stack(blocks, 34 * k, 0.45);
};

const listRecipe = (
  b: Builder,
  title: string | undefined,
  items: readonly string[],
  steps: boolean,
): void => {
  const { k, p } = b;
  const blocks: Block[] = [];
  if (title) {
    blocks.push(
      b.textBlock(
        b.text(title, {
          font: b.theme.heading,
          size: 80,
          min: 48,
          lines: 2,
          color: p.fg,
          anim: b.anim("drop", 0.1, 0.6),
        }),
      ),
    );
  }
  const pad = 26 * k;
  const marker = 64 * k;
  const textW = b.area.w - (3 * 26 + 64) * k;
  const starts = b.stagger(items.length, (title ? 0.7 : 0.3) * b.ts, 0.15, 0.45);
  const markerCentres: { x: number; y: number; at: number }[] = [];
  items.forEach((item, i) => {
    const at = starts[i]!;
    const t = b.text(item, {
      font: b.theme.body,
      size: 54,
      min: 34,
      lines: 2,
      width: textW,
      align: "left",
      color: p.fg,
      x: b.area.x + 2 * pad + marker,
      anim: steps
        ? { kind: "slide-right", at: round3(at + 0.08), dur: 0.5 }
        : { kind: "rise", at, dur: 0.5 },
    });
    const rowH = Math.max(t.box.h, marker) + 2 * pad;
    blocks.push({
      h: rowH,
      place: (y) => {
        if (!steps) {
          b.add(
            b.rect(
              { x: b.area.x, y, w: b.area.w, h: rowH },
              { radius: 22 * k, fill: p.surface, anim: { kind: "rise", at, dur: 0.5 } },
            ),
          );
        }
        const circle: CircleElement = {
          id: b.id("m"),
          kind: "circle",
          box: { x: b.area.x + pad, y: y + (rowH - marker) / 2, w: marker, h: marker },
          fill: p.accent,
          label: {
            text: steps ? String(i + 1) : "✓",
            font: b.fontOf(b.theme.heading, Math.round(marker * 0.5)),
            px: Math.round(marker * 0.5),
            color: p.onAccent,
          },
          anim: steps ? { kind: "pop", at, dur: 0.45 } : { kind: "rise", at, dur: 0.5 },
        };
        markerCentres.push({ x: circle.box.x + marker / 2, y: circle.box.y + marker / 2, at });
        t.box.y = y + (rowH - t.box.h) / 2;
        b.add(circle, t);
      },
    });
  });
  b.stack(blocks, 18 * k, 0.45);
  if (steps) {
    for (let i = 0; i + 1 < markerCentres.length; i++) {
      const a = markerCentres[i]!;
      const c = markerCentres[i + 1]!;
      const y1 = a.y + marker / 2;
      const y2 = c.y - marker / 2;
      b.elements.unshift({
        id: b.id("l"),
        kind: "line",
        box: { x: a.x - 3 * k, y: y1, w: 6 * k, h: y2 - y1 },
        x1: a.x,
        y1,
        x2: a.x,
        y2,
        width: 6 * k,
        color: p.accent,
        anim: { kind: "grow-y", at: round3(Math.max(0, c.at - 0.2)), dur: 0.35 },
      });
    }
  }
};

const quoteRecipe: Recipe<"quote"> = (b, spec) => {
  const { k, p } = b;
  const markPx = 220 * k;
  const blocks: Block[] = [
    {
      h: 0.62 * markPx,
      place: (y) =>
        b.add({
          id: b.id("q"),
          kind: "text",
          box: { x: b.area.x, y, w: b.area.w, h: 0.62 * markPx },
          lines: ["“"],
          widths: [b.measure("“", b.fontOf(b.theme.heading, markPx))],
          px: markPx,
          lineHeight: Math.round(0.62 * markPx * 1.6),
          font: b.fontOf(b.theme.heading, markPx),
          color: p.accent,
          accent: p.accent,
          emphasis: [],
          align: "center",
          lineStagger: 0,
          anim: b.anim("pop", 0.05, 0.55),
        }),
    },
    b.textBlock(
      b.text(spec.quote, {
        font: b.theme.heading,
        size: b.shape === "portrait" ? 76 : 68,
        min: 42,
        lines: 6,
        color: p.fg,
        anim: b.anim("rise", 0.35, 0.6),
        stagger: round3(0.14 * b.ts),
      }),
    ),
    {
      h: 6 * k,
      place: (y) =>
        b.add(
          b.rect(
            { x: b.cx - 40 * k, y, w: 80 * k, h: 6 * k },
            { radius: 3 * k, fill: p.accent, anim: b.anim("grow-x", 1, 0.5) },
          ),
        ),
    },
  ];
  if (spec.author) {
    blocks.push(
      b.textBlock(
        b.text(spec.author, {
          font: b.theme.heading,
          size: 48,
          min: 32,
          lines: 1,
          color: p.accent,
          anim: b.anim("fade", 1.1, 0.5),
        }),
      ),
    );
  }
  if (spec.role) {
    blocks.push(
      b.textBlock(
        b.text(spec.role, {
          font: b.theme.body,
          size: 38,
          min: 28,
          lines: 2,
          color: p.muted,
          anim: b.anim("fade", 1.3, 0.5),
        }),
      ),
    );
  }
  b.stack(blocks, 30 * k, 0.45);
};

const compareRecipe: Recipe<"compare"> = (b, spec) => {
  const { k, p } = b;
  const stacked = b.shape === "portrait";
  const colGap = 36 * k;
  const panelW = stacked ? b.area.w : (b.area.w - colGap) / 2;
  const pad = 30 * k;
  const panel = (side: "left" | "right") => {
    const data = spec[side];
    const winner = spec.winner === side;
    const anim =
      side === "left" ? b.anim("slide-left", 0.15, 0.6) : b.anim("slide-right", 0.55, 0.6);
    const title = b.text(data.title, {
      font: b.theme.heading,
      size: 64,
      min: 40,
      lines: 1,
      width: panelW - 2 * pad,
      color: winner ? p.accent : p.fg,
      anim,
    });
    const points = data.points.map((point) =>
      b.text(point, {
        font: b.theme.body,
        size: 52,
        min: 32,
        lines: 2,
        width: panelW - 2 * pad - 30 * k,
        align: "left",
        color: p.fg,
        anim,
      }),
    );
    const h = 2 * pad + title.box.h + points.reduce((sum, t) => sum + 14 * k + t.box.h, 0);
    return {
      h,
      place: (x: number, y: number) => {
        b.add(
          b.rect(
            { x, y, w: panelW, h },
            {
              radius: 30 * k,
              fill: p.surface,
              anim,
              ...(winner ? { stroke: p.accent, strokeW: 6 * k } : {}),
            },
          ),
        );
        title.box.x = x + pad;
        title.box.y = y + pad;
        b.add(title);
        let top = y + pad + title.box.h;
        for (const t of points) {
          top += 14 * k;
          const dot = Math.max(6, 0.22 * t.px);
          b.add({
            id: b.id("d"),
            kind: "circle",
            box: { x: x + pad, y: top + t.lineHeight / 2 - dot / 2, w: dot, h: dot },
            fill: p.accent,
            anim,
          });
          t.box.x = x + pad + 30 * k;
          t.box.y = top;
          b.add(t);
          top += t.box.h;
        }
      },
    };
  };
  const left = panel("left");
  const right = panel("right");
  const vs = 108 * k;
  const blocks: Block[] = [];
  const pairH = stacked ? left.h + right.h + 30 * k : Math.max(left.h, right.h);
  blocks.push({
    h: pairH,
    place: (y) => {
      left.place(b.area.x, y);
      const rx = stacked ? b.area.x : b.area.x + panelW + colGap;
      const ry = stacked ? y + left.h + 30 * k : y;
      right.place(rx, ry);
      const cy = stacked ? y + left.h + 15 * k : y + pairH / 2;
      b.add({
        id: b.id("vs"),
        kind: "circle",
        box: { x: b.cx - vs / 2, y: cy - vs / 2, w: vs, h: vs },
        fill: p.accent,
        label: {
          text: "VS",
          font: b.fontOf(b.theme.heading, Math.round(0.38 * vs)),
          px: Math.round(0.38 * vs),
          color: p.onAccent,
        },
        anim: b.anim("pop", 0.95, 0.5),
      });
    },
  });
  if (spec.verdict) {
    const anim = b.anim("rise", Math.min(2.2, 0.5 * b.duration), 0.55);
    const t = b.text(spec.verdict, {
      font: b.theme.heading,
      size: 52,
      min: 34,
      lines: 2,
      width: b.area.w - 2 * pad,
      color: p.onAccent,
      anim,
    });
    const h = t.box.h + 2 * 20 * k;
    blocks.push({
      h,
      place: (y) => {
        b.add(b.rect({ x: b.area.x, y, w: b.area.w, h }, { radius: 24 * k, fill: p.accent, anim }));
        t.box.y = y + 20 * k;
        b.add(t);
      },
    });
  }
  b.stack(blocks, 36 * k, 0.45);
};

const barChartRecipe: Recipe<"bar-chart"> = (b, spec) => {
  const { k, p } = b;
  const blocks: Block[] = [
    b.textBlock(
      b.text(spec.title, {
        font: b.theme.heading,
        size: 72,
        min: 44,
        lines: 2,
        color: p.fg,
        anim: b.anim("drop", 0.1, 0.6),
      }),
    ),
  ];
  const thickness = (b.shape === "landscape" ? 46 : 58) * k;
  const max = Math.max(...spec.bars.map((bar) => bar.value));
  const highlight = spec.highlight ?? spec.bars.findIndex((bar) => bar.value === max);
  const decimals = spec.bars.some((bar) => !Number.isInteger(bar.value)) ? 1 : 0;
  const unit = spec.unit ?? "";
  const labelPx = 44 * k;
  const labelFont = b.fontOf(b.theme.heading, labelPx);
  const labelW = Math.max(
    ...spec.bars.map((bar) => b.measure(`${formatCount(bar.value, decimals)}${unit}`, labelFont)),
  );
  const barMax = Math.max(thickness, b.area.w - labelW - 20 * k);
  const starts = b.stagger(spec.bars.length, 0.6 * b.ts, 0.15, 0.35);
  spec.bars.forEach((bar, i) => {
    const name = b.text(bar.label, {
      font: b.theme.body,
      size: 40,
      min: 28,
      lines: 1,
      align: "left",
      color: p.fg,
      x: b.area.x,
      anim: { kind: "fade", at: starts[i]!, dur: 0.4 },
    });
    const width = Math.max(thickness / 2, (barMax * bar.value) / max);
    blocks.push({
      h: name.box.h + 8 * k + thickness,
      place: (y) => {
        name.box.y = y;
        b.add(name, {
          id: b.id("b"),
          kind: "bar",
          box: { x: b.area.x, y: y + name.box.h + 8 * k, w: width, h: thickness },
          fill: i === highlight ? p.accent : p.track,
          radius: b.radius(thickness / 4),
          value: bar.value,
          decimals,
          unit,
          labelFont,
          labelPx,
          labelColor: i === highlight ? p.accent : p.fg,
          labelW,
          anim: { kind: "grow-x", at: starts[i]!, dur: 0.8 },
        });
      },
    });
  });
  b.stack(blocks, 22 * k, 0.45);
};

const ctaRecipe: Recipe<"cta"> = (b, spec) => {
  const { k, p } = b;
  const blocks: Block[] = [];
  if (spec.showLogo !== false && b.theme.hasLogo) {
    const d = (b.shape === "landscape" ? 170 : 220) * k;
    blocks.push({
      h: d,
      place: (y) => {
        const anim = b.anim("pop", 0.05, 0.6);
        const box = { x: b.cx - d / 2, y, w: d, h: d };
        b.add(
          { id: b.id("lc"), kind: "circle", box, fill: b.theme.logoPlate ?? p.surface, anim },
          {
            id: b.id("logo"),
            kind: "image",
            box,
            src: "logo",
            fit: b.theme.logoFit ?? 0.7,
            ...(b.theme.logoPlate ? { plate: b.theme.logoPlate } : {}),
            anim,
          },
        );
      },
    });
  }
  blocks.push(
    b.textBlock(
      b.text(spec.headline, {
        font: b.theme.heading,
        size: b.shape === "portrait" ? 96 : 84,
        min: 50,
        lines: 3,
        color: p.fg,
        anim: b.anim("rise", 0.3, 0.6),
      }),
    ),
  );
  const pop = b.anim("pop", 0.75, 0.5);
  const action = b.text(spec.action, {
    font: b.theme.heading,
    size: 62,
    min: 40,
    lines: 1,
    color: p.onAccent,
    anim: pop,
  });
  const pillW = b.widest(action) + 2 * 56 * k;
  const pillH = action.box.h + 2 * 26 * k;
  blocks.push({
    h: pillH,
    place: (y) => {
      b.add(
        b.rect(
          { x: b.cx - pillW / 2, y, w: pillW, h: pillH },
          { radius: pillH / 2, fill: p.accent, anim: pop, pulseFrom: round3(1.4 * b.ts) },
        ),
      );
      action.box.y = y + 26 * k;
      b.add(action);
    },
  });
  const handle = spec.handle || b.theme.channelName;
  if (handle) {
    blocks.push(
      b.textBlock(
        b.text(handle, {
          font: b.theme.body,
          size: 46,
          min: 30,
          lines: 1,
          color: p.muted,
          anim: b.anim("fade", 1.1, 0.5),
        }),
      ),
    );
  }
  b.stack(blocks, 40 * k, 0.45);
};

const lowerThirdRecipe: Recipe<"lower-third"> = (b, spec) => {
  const { k, p } = b;
  const out = { at: round3(Math.max(1.2, b.duration - 0.45)), dur: 0.4 };
  const maxW = Math.min(b.area.w, (b.shape === "landscape" ? 900 : 860) * b.u * b.s);
  const pad = 28 * k;
  const strip = 14 * k;
  const textW = maxW - 2 * pad - strip;
  const withOut = (a: Anim): Anim => ({ ...a, out });
  const name = b.text(spec.name, {
    font: b.theme.heading,
    size: 62,
    min: 40,
    lines: 1,
    width: textW,
    align: "left",
    color: p.fg,
    anim: withOut(b.anim("slide-left", 0.32, 0.5)),
  });
  const role = spec.role
    ? b.text(spec.role, {
        font: b.theme.body,
        size: 40,
        min: 28,
        lines: 2,
        width: textW,
        align: "left",
        color: p.muted,
        anim: withOut(b.anim("fade", 0.5, 0.5)),
      })
    : undefined;
  const contentW = Math.max(b.widest(name), role ? b.widest(role) : 0);
  const panelW = Math.min(maxW, contentW + 2 * pad + strip);
  const panelH = name.box.h + (role ? role.box.h + 8 * k : 0) + 2 * pad;
  if (panelH > 0.4 * b.area.h) throw new NoFit();
  const x = b.area.x;
  const y = b.area.y + b.area.h - panelH - (b.shape === "portrait" ? 0 : 10 * b.u);
  b.add(
    b.rect(
      { x, y, w: panelW, h: panelH },
      { radius: 12 * k, fill: p.bg, opacity: 0.94, anim: withOut(b.anim("wipe", 0.18, 0.5)) },
    ),
    b.rect(
      { x, y, w: strip, h: panelH },
      { radius: 0, fill: p.accent, anim: withOut(b.anim("grow-y", 0.02, 0.35)) },
    ),
  );
  name.box.x = x + strip + pad;
  name.box.y = y + pad;
  b.add(name);
  if (role) {
    role.box.x = x + strip + pad;
    role.box.y = y + pad + name.box.h + 8 * k;
    b.add(role);
  }
};

function runRecipe(b: Builder, spec: CardSpec): void {
  switch (spec.template) {
    case "title":
      return titleRecipe(b, spec);
    case "stat":
      return statRecipe(b, spec);
    case "bullets":
      return listRecipe(b, spec.title, spec.items, false);
    case "steps":
      return listRecipe(b, spec.title, spec.steps, true);
    case "quote":
      return quoteRecipe(b, spec);
    case "compare":
      return compareRecipe(b, spec);
    case "bar-chart":
      return barChartRecipe(b, spec);
    case "cta":
      return ctaRecipe(b, spec);
    case "lower-third":
      return lowerThirdRecipe(b, spec);
  }
}

/** The decoration's generator: xorshift-multiply from a 32-bit seed. */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (Math.imul(a ^ (a >>> 15), 2246822507) + 2654435769) >>> 0;
    return a / 4294967296;
  };
}

function decoration(spec: CardSpec, W: number, H: number): CardScene["decor"] {
  const random = seededRandom(
    parseInt(hash53(stableJson({ template: spec.template, spec })).slice(0, 8), 16),
  );
  const short = Math.min(W, H);
  const corners = [
    [0, 0],
    [W, 0],
    [W, H],
    [0, H],
  ] as const;
  const c = Math.floor(random() * 4);
  const [x1, y1] = corners[c]!;
  const [x2, y2] = corners[(c + 2) % 4]!;
  const landscape = frameShape(W, H) === "landscape";
  return {
    blobs: [
      { x: x1, y: y1, r: (0.55 + 0.15 * random()) * short, alpha: 0.28 },
      { x: x2, y: y2, r: (0.45 + 0.15 * random()) * short, alpha: 0.14 },
    ],
    rings: [
      {
        x: (0.15 + 0.7 * random()) * W,
        y: (0.15 + 0.7 * random()) * H,
        r: (0.09 + 0.05 * random()) * short * (landscape ? 0.8 : 1),
        line: 0.006 * short,
        alpha: 0.35,
      },
    ],
  };
}

/**
 * The card laid out for a frame: the template's recipe at scale 1, 0.92, … 0.4, the first that
 * fits; else one plain text of the title (or the template's label), forced.
 */
export function layoutCard(
  spec: CardSpec,
  theme: LayoutTheme,
  frame: { width: number; height: number },
  measure: Measure,
): CardScene {
  const { width: W, height: H } = frame;
  const area = cardArea(W, H);
  const shape = frameShape(W, H);
  const u = (Math.min(W, H) / 1080) * (shape === "portrait" ? 1.18 : 1);
  const ts = clamp(spec.durationSec / 3, 0.45, 1);
  const transparent = CARD_TEMPLATE_INFO[spec.template].overlay;
  const emphasis = spec.emphasis ?? [];
  const make = (s: number, strict: boolean) =>
    new Builder(W, H, area, u, s, ts, spec.durationSec, theme, measure, emphasis, strict);
  let built: Builder | undefined;
  let scale = 1;
  for (const s of LAYOUT_SCALES) {
    const b = make(s, true);
    try {
      runRecipe(b, spec);
      built = b;
      scale = s;
      break;
    } catch (error) {
      if (!(error instanceof NoFit)) throw error;
    }
  }
  if (!built) {
    scale = 0.6;
    built = make(scale, false);
    const content = spec.template === "title" ? spec.title : cardTemplateText(spec.template).label;
    const t = built.text(content, {
      font: theme.heading,
      size: 90,
      min: 30,
      lines: 4,
      color: theme.palette.fg,
    });
    t.box.y = area.y + (area.h - t.box.h) / 2;
    built.add(t);
    built.forced = true;
  }
  return {
    frame: { width: W, height: H },
    durationSec: spec.durationSec,
    palette: theme.palette,
    transparent,
    decor: transparent || theme.decor === false ? null : decoration(spec, W, H),
    elements: built.elements,
    area,
    forced: built.forced,
    scale,
  };
}
