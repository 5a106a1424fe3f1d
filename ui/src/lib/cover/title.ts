// Laying a title template out on a frame (bands, zones of the platforms' buttons, the speaker to
// avoid) and drawing it: the basic lines with strokes and shadows, and the decorated looks with
// boxes, extrusions, glows, panels, arrangements and decorations; then covers as JPEG files.

import type { Ctx2D } from "../captions";
import { breakParagraph, type Measure } from "../cards/text";
import { cssFamily } from "../fonts";
import { splitAccentRuns, textOn, contrastRatio, luminance } from "../style";
import { drawLayers, layoutLayers, type LaidLayer } from "./layers";
import type { Decor, LineFx, LineStyle, TitleLines, TitleTemplate } from "./templates";
import { roundRect } from "../captions/canvas";

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface FrameZones {
  tall: boolean;
  grid?: Box;
  buttons?: Box;
  caption?: Box;
  bands: { top: Box; middle: Box; lower: Box; side: Box };
}

/** The text bands of a frame and, for tall frames, the platforms' zones. */
export function frameZones(W: number, H: number): FrameZones {
  if (H / W > 1.6) {
    const gridH = (4 / 3) * W;
    const gridTop = (H - gridH) / 2;
    return {
      tall: true,
      grid: { x: 0, y: gridTop, w: W, h: gridH },
      buttons: { x: 0.84 * W, y: 0.4 * H, w: 0.16 * W, h: 0.48 * H },
      caption: { x: 0, y: 0.8 * H, w: W, h: 0.2 * H },
      bands: {
        top: { x: 0.06 * W, y: gridTop + 0.02 * H, w: 0.88 * W, h: 0.3 * H },
        middle: { x: 0.06 * W, y: 0.3 * H, w: 0.78 * W, h: 0.4 * H },
        lower: { x: 0.06 * W, y: 0.5 * H, w: 0.78 * W, h: 0.29 * H },
        side: { x: 0.06 * W, y: gridTop + 0.02 * H, w: 0.78 * W, h: 0.6 * H },
      },
    };
  }
  const m = 0.06 * Math.min(W, H);
  return {
    tall: false,
    bands: {
      top: { x: m, y: m, w: W - 2 * m, h: 0.46 * H - m },
      middle: { x: m, y: 0.18 * H, w: W - 2 * m, h: 0.64 * H },
      lower: { x: m, y: 0.5 * H, w: W - 2 * m, h: 0.5 * H - m },
      side: { x: m, y: m, w: 0.54 * W - m, h: H - 2 * m },
    },
  };
}

export interface TitleRun {
  text: string;
  color: string;
  accent: boolean;
  width: number;
  x: number;
}

export interface TitleRow {
  kind: "line" | "big" | "item";
  line: 1 | 2 | 3;
  runs: TitleRun[];
  font: string;
  px: number;
  style: LineStyle;
  fx: LineFx;
  /** Left edge of the text. */
  x: number;
  /** Middle of the text. */
  y: number;
  width: number;
  height: number;
  box?: {
    x: number;
    y: number;
    w: number;
    h: number;
    color: string;
    shape: string;
    border?: string;
  };
  bullet?: { x: number; y: number; d: number; label: string };
}

export interface TitleLayout {
  frame: { width: number; height: number };
  scale: number;
  band: Box;
  rows: TitleRow[];
  underline: boolean;
  accentColor: string;
  accentBox: boolean;
  nameTag?: {
    x: number;
    y: number;
    w: number;
    h: number;
    text: string;
    font: string;
    px: number;
    bg: string;
    color: string;
  };
  badge?: {
    x: number;
    y: number;
    w: number;
    h: number;
    text?: string;
    font?: string;
    px?: number;
    bg: string;
    color: string;
    logo: boolean;
  };
  vsBadge?: { x: number; y: number; d: number; bg: string; color: string; font: string };
  panel?: {
    x: number;
    y: number;
    w: number;
    h: number;
    shape: string;
    color: string;
    border?: string;
    rotate: number;
    tailUp: boolean;
  };
  decor: {
    kind: Decor["kind"];
    x: number;
    y: number;
    w: number;
    h: number;
    text?: string;
    bg?: string;
    color: string;
    font?: string;
  }[];
  scrim?: { from: number; to: number; fromTop: boolean };
  dim: number;
  block: Box;
  overlapsSubject: boolean;
  hitsUi: boolean;
  offFrame: boolean;
  layers: LaidLayer[];
  hideBase: boolean;
}

export interface TitleInput {
  frame: { width: number; height: number };
  template: TitleTemplate;
  text: TitleLines;
  measure: Measure;
  /** The speaker's box in frame fractions. */
  avoid?: Box;
  split?: boolean;
  logoAspect?: number;
  channelName?: string;
  /** A stored fit scale for this cover size. */
  fit?: number;
  /** Whether a logo image is at hand. */
  hasLogo?: boolean;
}

const PADDING: Readonly<Record<string, number>> = {
  rect: 0.32,
  round: 0.36,
  pill: 0.55,
  marker: 0.1,
  tape: 0.42,
};
const VPAD: Readonly<Record<string, number>> = {
  rect: 0.06,
  round: 0.06,
  pill: 0.08,
  marker: 0,
  tape: 0.1,
};

const intersects = (a: Box, b: Box) =>
  a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const inside = (a: Box, b: Box) =>
  a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;

function fontOf(style: LineStyle, px: number, weight = style.weight): string {
  return `${weight} ${px}px ${cssFamily(style.font)}`;
}

function overhang(style: LineStyle, fx: LineFx, x: number): number {
  const box = fx.box ? (fx.box.full ? 0.2 : (PADDING[fx.box.shape] ?? 0.36)) : 0;
  const extra = (fx.strokes ?? []).reduce((sum, s) => sum + s.width, 0);
  const rot = (Math.abs(fx.rotate ?? 0) * Math.PI) / 180;
  const skew = (Math.abs(fx.skew ?? 0) * Math.PI) / 180;
  return (
    x *
      ((style.stroke?.width ?? 0) / 100 +
        (2 * extra) / 100 +
        (2 * (fx.extrude?.depth ?? 0)) / 100 +
        (fx.glow ? 0.28 : 0) +
        2 * box +
        (style.shadow ? 0.06 : 0)) +
    1.3 * x * Math.sin(rot) +
    1.24 * x * Math.tan(skew)
  );
}

/** A text fitted on one line (down to 62 %) or two (80 % to 40 %) within `width`. */
function fitLine(
  text: string,
  size: number,
  width: number,
  style: LineStyle,
  fx: LineFx,
  measure: Measure,
  wrap: boolean,
): { lines: string[]; px: number } {
  for (let px = size; px >= 0.62 * size; px *= 0.96) {
    if (measure(text, fontOf(style, px)) <= Math.max(10, width - overhang(style, fx, px))) {
      return { lines: [text], px };
    }
  }
  if (wrap) {
    for (let px = 0.8 * size; px >= 0.4 * size; px *= 0.96) {
      const avail = Math.max(10, width - overhang(style, fx, px));
      const lines = breakParagraph(text, avail, 2, fontOf(style, px), measure);
      if (lines) return { lines, px };
    }
  }
  return { lines: [text], px: 0.4 * size };
}

function runsOf(
  text: string,
  accents: readonly string[],
  color: string,
  accentColor: string,
  accent2: string | undefined,
  font: string,
  measure: Measure,
): TitleRun[] {
  let x = 0;
  return splitAccentRuns(text, accents).map((run) => {
    let c = color;
    if (run.accent) {
      const index = accents.findIndex((a) => run.text.includes(a) || a.includes(run.text));
      c = accent2 && index % 2 === 1 ? accent2 : accentColor;
    }
    const width = measure(run.text, font);
    const out = { text: run.text, color: c, accent: run.accent, width, x };
    x += width;
    return out;
  });
}

/** The big glyph of the `number` arrangement: a number in line 1 or 2, else a final ? or !. */
export function bigGlyph(
  line1: string,
  line2: string,
): { glyph: string; line1: string; line2: string } | undefined {
  // A keycap ("3️⃣": the digit, an optional U+FE0F and U+20E3) is one character: taken whole,
  // or its marks stay behind in the line.
  const number = /[0-9]\uFE0F?\u20E3|[0-9\u0E50-\u0E59]+(?:[.,][0-9\u0E50-\u0E59]+)?%?/u;
  for (const which of [1, 2] as const) {
    const text = which === 1 ? line1 : line2;
    const m = number.exec(text);
    if (m) {
      const rest = (text.slice(0, m.index) + text.slice(m.index + m[0].length))
        .replace(/\s+/g, " ")
        .trim();
      return { glyph: m[0], line1: which === 1 ? rest : line1, line2: which === 2 ? rest : line2 };
    }
  }
  const joined = `${line1} ${line2}`.replace(/？/g, "?").replace(/！/g, "!").trim();
  const end = /[?!]$/.exec(joined);
  if (end) {
    const strip = (t: string) => t.replace(/[?!？！]\s*$/, "").trim();
    return line2.trim()
      ? { glyph: end[0], line1, line2: strip(line2) }
      : { glyph: end[0], line1: strip(line1), line2 };
  }
  return undefined;
}

const VS_WORDS = ["vs", "vs.", "VS", "VS.", "Vs", "Vs.", "ปะทะ", "หรือ", "กับ"];

/** The two sides of a `vs` title: split at a versus word between blanks, else the two lines. */
export function vsSides(line1: string, line2: string): [string, string] {
  const joined = `${line1} ${line2}`.replace(/\s+/g, " ").trim();
  const words = joined.split(" ");
  for (let i = 1; i < words.length - 1; i++) {
    if (VS_WORDS.includes(words[i]!))
      return [words.slice(0, i).join(" "), words.slice(i + 1).join(" ")];
  }
  return [line1, line2];
}

/** The items of a `list` title from line 2 (and 3): split at list marks, at most 5. */
export function listItems(text: string): string[] {
  return text
    .split(/,|，|、|·|\||•| \/ | - /)
    .map((s) => s.trim())
    .filter(Boolean)
    .slice(0, 5);
}

/** What every layout step reads: the frame, its zones, the template's look and the scale. */
interface TitleScope {
  input: TitleInput;
  t: TitleTemplate;
  text: TitleLines;
  measure: Measure;
  W: number;
  H: number;
  zones: FrameZones;
  /** The frame's title unit (before the scale). */
  c: number;
  s: number;
  band: Box;
  look: TitleTemplate["look"];
  panelPad: number;
  arrange: string;
  gap: number;
  leftAligned: boolean;
}

/** The title's band on the frame (inside the panel's padding) and the look's settings. */
function titleScope(input: TitleInput, s: number): TitleScope {
  const { frame, template: t, text, measure } = input;
  const W = frame.width;
  const H = frame.height;
  const zones = frameZones(W, H);
  let c = W > 1.2 * H ? 1.45 * H : Math.min(W, H);
  if (input.split) c *= 0.82;
  let band = { ...(input.split ? zones.bands.side : zones.bands[t.position]) };
  const look = t.look;
  const panelPad = look?.panel ? 0.05 * c * s : 0;
  if (panelPad)
    band = {
      x: band.x + panelPad,
      y: band.y + panelPad,
      w: band.w - 2 * panelPad,
      h: band.h - 2 * panelPad,
    };
  const align = look?.align ?? "center";
  const arrange = look?.arrange ?? "stack";
  const gap = look?.gap ?? 0.06;
  const leftAligned = align === "left" || arrange === "list";
  return {
    input,
    t,
    text,
    measure,
    W,
    H,
    zones,
    c,
    s,
    band,
    look,
    panelPad,
    arrange,
    gap,
    leftAligned,
  };
}

/** The rows of one line of text fitted to `width` (one, or two when a plain line wraps). */
function lineRows(
  sc: TitleScope,
  which: 1 | 2 | 3,
  content: string,
  style: LineStyle,
  width: number,
  kind: TitleRow["kind"] = "line",
): TitleRow[] | undefined {
  const { t, look, c, s, measure } = sc;
  const accents = sc.text.accent;
  const fx = (look?.fx?.[`line${which}` as const] ?? {}) as LineFx;
  let body = content.replace(/\s+/g, " ").trim();
  if (!body) return undefined;
  if (fx.upper) body = body.toUpperCase();
  const size = (style.size / 100) * c * s;
  const fitted = fitLine(body, size, width, style, fx, measure, kind === "line");
  const group: TitleRow[] = [];
  for (const line of fitted.lines) {
    const font = fontOf(style, fitted.px);
    const runs = runsOf(line, accents, style.color, t.accentColor, look?.accent2, font, measure);
    const w = runs.reduce((sum, r) => sum + r.width, 0);
    const box =
      fx.box && fx.box.shape !== "marker" ? 2 * (VPAD[fx.box.shape] ?? 0.06) * fitted.px : 0;
    const height = 1.3 * fitted.px + box + ((fx.extrude?.depth ?? 0) / 100) * fitted.px;
    group.push({
      kind,
      line: which,
      runs,
      font,
      px: fitted.px,
      style,
      fx,
      x: 0,
      y: 0,
      width: w,
      height,
    });
  }
  return group;
}

interface LaidText {
  rows: TitleRow[];
  /** The rows of each line, in order: the gaps go between them. */
  groups: TitleRow[][];
  big?: TitleRow;
  vsBadge?: TitleLayout["vsBadge"];
}

/** The big glyph of the `number` arrangement, sized to at most 42 % of the band's width. */
function bigRow(sc: TitleScope, glyph: string): TitleRow {
  const { t, look, c, s, band, measure } = sc;
  const style = { ...t.line1, color: look?.big?.color ?? t.accentColor };
  if (look?.big?.stroke) style.stroke = look.big.stroke;
  let px = Math.min(2.7 * (t.line1.size / 100) * c * s, 0.85 * band.h);
  const fx: LineFx = {
    ...(look?.big?.extrude ? { extrude: look.big.extrude } : {}),
    ...(look?.big?.gradient ? { gradient: look.big.gradient } : {}),
  };
  while (px > 8 && measure(glyph, fontOf(style, px)) + overhang(style, fx, px) > 0.42 * band.w)
    px *= 0.95;
  const font = fontOf(style, px);
  const gw = measure(glyph, font);
  return {
    kind: "big",
    line: 1,
    runs: [{ text: glyph, color: style.color, accent: false, width: gw, x: 0 }],
    font,
    px,
    style,
    fx,
    x: 0,
    y: 0,
    width: gw,
    height: 0.98 * px,
  };
}

/** The title's lines as rows, by the look's arrangement (stack, number, vs or list). */
function titleRows(sc: TitleScope): LaidText {
  const { t, text, look, c, s, band, arrange } = sc;
  const rows: TitleRow[] = [];
  const groups: TitleRow[][] = [];
  const addLine = (
    which: 1 | 2 | 3,
    content: string,
    style: LineStyle,
    width: number,
    kind: TitleRow["kind"] = "line",
  ) => {
    const group = lineRows(sc, which, content, style, width, kind);
    if (!group) return;
    groups.push(group);
    rows.push(...group);
  };

  const line3 = t.line3.enabled && (text.line3 ?? "").trim() ? text.line3!.trim() : "";
  let vsBadge: TitleLayout["vsBadge"];
  let big: TitleRow | undefined;
  if (arrange === "number" && bigGlyph(text.line1, text.line2)) {
    const g = bigGlyph(text.line1, text.line2)!;
    big = bigRow(sc, g.glyph);
    const colW = band.w - big.width - overhang(big.style, big.fx, big.px) - 0.035 * c * s;
    addLine(1, g.line1, t.line1, colW);
    addLine(2, g.line2, t.line2, colW);
    if (line3) addLine(3, line3, t.line3, colW);
  } else if (arrange === "vs") {
    const [a, b] = vsSides(text.line1, text.line2);
    addLine(1, a, t.line1, band.w);
    const d = 1.3 * Math.max(...rows.map((r) => r.px), (t.line2.size / 100) * c * s);
    vsBadge = {
      x: 0,
      y: 0,
      d,
      bg: look?.vs?.bg ?? t.accentColor,
      color: look?.vs?.color ?? textOn(look?.vs?.bg ?? t.accentColor),
      font: fontOf(t.line1, 0.4 * d, 800),
    };
    addLine(2, b, t.line2, band.w);
    if (line3) addLine(3, line3, t.line3, band.w);
  } else if (arrange === "list") {
    addLine(1, text.line1, t.line1, band.w);
    const items = listItems([text.line2, line3].filter(Boolean).join(", "));
    const colW = band.w - 1.45 * (t.line2.size / 100) * c * s;
    items.forEach((item, i) => {
      addLine(2, item, t.line2, colW, "item");
      const row = rows[rows.length - 1];
      if (row)
        row.bullet = { x: 0, y: 0, d: 1.1 * row.px, label: items.length > 1 ? String(i + 1) : "✓" };
    });
  } else {
    addLine(1, text.line1, t.line1, band.w);
    addLine(2, text.line2, t.line2, band.w);
    if (line3) addLine(3, line3, t.line3, band.w);
  }
  return { rows, groups, ...(big ? { big } : {}), ...(vsBadge ? { vsBadge } : {}) };
}

/** The rows' height with the gaps between lines, the versus badge and the big glyph's stroke. */
function textHeight(sc: TitleScope, { groups, vsBadge, big }: LaidText): number {
  let total = 0;
  groups.forEach((group, gi) => {
    for (const row of group) total += row.height;
    if (gi < groups.length - 1) total += (sc.look ? sc.gap : 0.06) * group[group.length - 1]!.px;
  });
  if (vsBadge) total += 0.62 * vsBadge.d;
  if (big)
    total = Math.max(total, big.height + 2 * ((big.style.stroke?.width ?? 0) / 100) * big.px);
  return total;
}

/** The speaker's name tag under the title, shrunk (to 55 %) to fit the band. */
function nameTagOf(sc: TitleScope): TitleLayout["nameTag"] {
  const { t, text, c, s, band, measure } = sc;
  const nameText =
    t.nameTag.enabled && (text.nameTag ?? "").trim()
      ? `${t.nameTag.prefix} ${text.nameTag!.trim()}`.trim()
      : "";
  if (!nameText) return undefined;
  let px = 0.04 * c * s;
  const font = (p: number) => fontOf(t.line2, p, 700);
  while (px > 0.55 * 0.04 * c * s && measure(nameText, font(px)) + 1.4 * px > band.w) px *= 0.95;
  const w = measure(nameText, font(px)) + 1.4 * px;
  return {
    x: 0,
    y: 0,
    w,
    h: 1.7 * px,
    text: nameText,
    font: font(px),
    px,
    bg: t.nameTag.bg,
    color: t.nameTag.color,
  };
}

/** The channel's badge: its logo when one is at hand, else its label (shrunk to 60 %). */
function badgeOf(sc: TitleScope): TitleLayout["badge"] {
  const { t, input, c, s, band, measure } = sc;
  if (!t.badge.enabled) return undefined;
  const unit = c * s;
  if (t.badge.useLogo && input.hasLogo) {
    const h = 0.07 * unit;
    const w = Math.min(band.w, h * (input.logoAspect ?? 1));
    return { x: 0, y: 0, w, h, bg: t.badge.bg, color: t.badge.color, logo: true };
  }
  const label = (t.badge.text || input.channelName || "").toUpperCase();
  if (!label) return undefined;
  let px = 0.03 * unit;
  const font = (p: number) => fontOf(t.line2, p, 700);
  while (px > 0.6 * 0.03 * unit && measure(label, font(px)) > 0.8 * band.w) px *= 0.95;
  return {
    x: 0,
    y: 0,
    w: measure(label, font(px)) + 1.6 * px,
    h: 1.8 * px,
    text: label,
    font: font(px),
    px,
    bg: t.badge.bg,
    color: t.badge.color,
    logo: false,
  };
}

/** The room a top burst and a tag above the title take (the tag shrunk to 70 % of the band). */
function decorRoom(sc: TitleScope): {
  burstRow: number;
  tag?: Decor;
  tagRow: number;
  tagPx: number;
} {
  const { t, input, look, c, s, band, measure } = sc;
  const decorDefs = look?.decor ?? [];
  const burst = decorDefs.find((d) => d.kind === "burst");
  const burstRow = burst && t.position === "top" && !input.split ? 2.3 * 0.07 * c * s : 0;
  const tag = decorDefs.find((d) => d.kind === "tag" && d.text);
  let tagRow = 0;
  let tagPx = 0;
  if (tag) {
    tagPx = 0.034 * c * s;
    while (
      tagPx > 0.6 * 0.034 * c * s &&
      measure(tag.text!, fontOf(t.line2, tagPx, 700)) + 1.3 * tagPx > 0.7 * band.w
    )
      tagPx *= 0.95;
    tagRow = 1.7 * tagPx + 0.35 * tagPx;
  }
  return { burstRow, ...(tag ? { tag } : {}), tagRow, tagPx };
}

/** The big glyph and the column of lines beside it placed from `y`; answers the new `y`. */
function placeBeside(sc: TitleScope, big: TitleRow, rows: readonly TitleRow[], y: number): number {
  const { c, s, band, leftAligned } = sc;
  const colTotal = rows.reduce((sum, r) => sum + r.height, 0);
  const blockH = Math.max(colTotal, big.height);
  const colW = Math.max(...rows.map((r) => r.width), 0);
  const blockW = big.width + overhang(big.style, big.fx, big.px) + 0.035 * c * s + colW;
  const bigX = leftAligned ? band.x : band.x + (band.w - blockW) / 2;
  big.x = bigX + overhang(big.style, big.fx, big.px) / 2;
  big.y = y + blockH / 2;
  let ry = y + (blockH - colTotal) / 2;
  const colX = bigX + big.width + overhang(big.style, big.fx, big.px) + 0.035 * c * s;
  for (const row of rows) {
    row.x = colX + overhang(row.style, row.fx, row.px) / 2;
    row.y = ry + row.height / 2;
    ry += row.height;
  }
  return y + blockH;
}

/** The box behind a placed row: across the frame, a marker stroke low on the text, or around it. */
function rowBox(row: TitleRow, W: number): TitleRow["box"] {
  const fxBox = row.fx.box!;
  const pad = (fxBox.full ? 0.2 : (PADDING[fxBox.shape] ?? 0.36)) * row.px;
  const bh = fxBox.shape === "marker" ? 0.6 * row.px : row.height;
  const by =
    fxBox.shape === "marker" ? row.y - 0.3 * row.px + 0.12 * row.px : row.y - row.height / 2;
  return fxBox.full
    ? {
        x: 0,
        y: row.y - row.height / 2,
        w: W,
        h: row.height,
        color: fxBox.color,
        shape: "rect",
      }
    : {
        x: row.x - pad - ((row.style.stroke?.width ?? 0) / 200) * row.px,
        y: by,
        w: row.width + 2 * pad + ((row.style.stroke?.width ?? 0) / 100) * row.px,
        h: bh,
        color: fxBox.color,
        shape: fxBox.shape,
        ...(fxBox.border ? { border: fxBox.border } : {}),
      };
}

/** The lines stacked from `y` with their boxes, bullets and the versus badge; answers the new `y`. */
function placeStack(sc: TitleScope, { groups, vsBadge }: LaidText, y: number): number {
  const { band, leftAligned, look, gap, W } = sc;
  groups.forEach((group, gi) => {
    for (const row of group) {
      const over = overhang(row.style, row.fx, row.px) / 2;
      const indent = row.bullet ? 1.45 * row.px : 0;
      row.x = leftAligned ? band.x + over + indent : band.x + (band.w - row.width) / 2;
      row.y = y + row.height / 2;
      if (row.bullet) {
        row.bullet.x = band.x + row.bullet.d / 2;
        row.bullet.y = row.y;
      }
      if (row.fx.box) row.box = rowBox(row, W);
      y += row.height;
    }
    if (vsBadge && gi === 0) {
      vsBadge.x = leftAligned ? band.x + vsBadge.d / 2 : band.x + band.w / 2;
      vsBadge.y = y + 0.31 * vsBadge.d;
      y += 0.62 * vsBadge.d;
    }
    if (gi < groups.length - 1) y += (look ? gap : 0.06) * group[group.length - 1]!.px;
  });
  return y;
}

/** The block: everything drawn, with strokes, from `top` down to `bottom`. */
function blockOf(
  sc: TitleScope,
  rows: readonly TitleRow[],
  extras: readonly ({ x: number; w: number } | undefined)[],
  top: number,
  bottom: number,
): Box {
  const xs: number[] = [];
  const xe: number[] = [];
  for (const row of rows) {
    const over = overhang(row.style, row.fx, row.px) / 2;
    xs.push(row.box ? Math.min(row.box.x, row.x - over) : row.x - over);
    xe.push(
      row.box
        ? Math.max(row.box.x + row.box.w, row.x + row.width + over)
        : row.x + row.width + over,
    );
  }
  for (const extra of extras.filter(Boolean) as { x: number; w: number }[]) {
    xs.push(extra.x);
    xe.push(extra.x + extra.w);
  }
  return xs.length
    ? { x: Math.min(...xs), y: top, w: Math.max(...xe) - Math.min(...xs), h: bottom - top }
    : { x: sc.band.x, y: top, w: 0, h: 0 };
}

/** The look's panel around the block (at least 60 % of the band); the block grows to hold it. */
function panelAround(sc: TitleScope, block: Box): TitleLayout["panel"] {
  const { look, t, band, leftAligned } = sc;
  if (!look?.panel) return undefined;
  const px = sc.panelPad;
  let pw = Math.max(block.w + 2 * px, 0.6 * (band.w + 2 * px));
  const left = leftAligned ? block.x - px : block.x + block.w / 2 - pw / 2;
  const x = Math.max(band.x - px, left);
  pw = Math.min(pw, band.x + band.w + px - x + px);
  const panel = {
    x,
    y: block.y - 0.8 * px,
    w: pw,
    h: block.h + 1.6 * px,
    shape: look.panel.shape,
    color: look.panel.color,
    ...(look.panel.border ? { border: look.panel.border } : {}),
    rotate: look.panel.rotate ?? 0,
    tailUp: t.position !== "top",
  };
  block.x = Math.min(block.x, panel.x);
  block.y = panel.y - (look.panel.shape === "bubble" && panel.tailUp ? 1.5 * px : 0);
  block.w = Math.max(block.x + block.w, panel.x + panel.w) - block.x;
  block.h = panel.h + (look.panel.shape === "bubble" ? 1.5 * px : 0);
  return panel;
}

/** The look's decorations placed around the finished block (the tag is placed before). */
function decorAround(
  sc: TitleScope,
  rows: readonly TitleRow[],
  block: Box,
  decor: TitleLayout["decor"],
): void {
  const { t, input, look, c, s, band, zones, W, H, leftAligned } = sc;
  const unit = c * s;
  for (const d of look?.decor ?? []) {
    if (d.kind === "rules") {
      const w = Math.min(band.w / 2, Math.max(block.w / 2, band.w / 4));
      const thick = Math.max(2, 0.004 * unit);
      const x = leftAligned ? band.x : band.x + (band.w - w) / 2;
      decor.push({
        kind: "rules",
        x,
        y: block.y - 0.03 * unit - thick,
        w,
        h: thick,
        color: d.color ?? "#FFFFFF",
      });
      decor.push({
        kind: "rules",
        x,
        y: block.y + block.h + 0.03 * unit,
        w,
        h: thick,
        color: d.color ?? "#FFFFFF",
      });
    } else if (d.kind === "frame") {
      const area = zones.grid ?? { x: 0, y: 0, w: W, h: H };
      const inset = 0.035 * Math.min(W, H);
      decor.push({
        kind: "frame",
        x: area.x + inset,
        y: area.y + inset,
        w: area.w - 2 * inset,
        h: area.h - 2 * inset,
        color: d.color ?? "#FFFFFF",
      });
    } else if (d.kind === "scribble") {
      const target =
        rows.find((r) => r.runs.some((run) => run.accent)) ??
        [...rows].reverse().find((r) => r.kind !== "big");
      if (target) {
        const run = target.runs.find((r) => r.accent);
        const x = target.x + (run ? run.x : 0);
        decor.push({
          kind: "scribble",
          x,
          y: target.y + 0.62 * target.px,
          w: run ? run.width : target.width,
          h: 0.07 * target.px,
          color: d.color ?? t.accentColor,
        });
      }
    } else if (d.kind === "burst") {
      const r = 0.07 * unit;
      const x = Math.min(block.x + block.w + 0.35 * r, band.x + band.w - 1.2 * r);
      const yb = Math.max(block.y - r, (zones.grid?.y ?? 0) + 1.2 * r);
      decor.push({
        kind: "burst",
        x: x - r,
        y: yb - r,
        w: 2 * r,
        h: 2 * r,
        text: d.text ?? "",
        bg: d.bg ?? "#E11D48",
        color: d.color ?? "#FFFFFF",
        font: fontOf(t.line1, 0.62 * r, 800),
      });
    } else if (d.kind === "ring") {
      let r = 0.17 * c;
      let cx = W / 2;
      let cy = t.position === "top" ? block.y + block.h + 1.5 * r : block.y - 1.5 * r;
      if (input.avoid) {
        cx = (input.avoid.x + input.avoid.w / 2) * W;
        cy = (input.avoid.y + input.avoid.h / 2) * H;
        r = 0.62 * Math.max(input.avoid.w * W, input.avoid.h * H);
      }
      r = Math.min(r, 0.3 * Math.min(W, H));
      cx = Math.min(W - r, Math.max(r, cx));
      cy = Math.min(H - r, Math.max(r, cy));
      decor.push({
        kind: "ring",
        x: cx - r,
        y: cy - r,
        w: 2 * r,
        h: 2 * r,
        color: d.color ?? "#FF3B30",
      });
    }
  }
}

/** What the block runs into: the speaker (a tall frame's head room too), the platforms' buttons, the frame's edge. */
function blockHits(
  sc: TitleScope,
  block: Box,
): Pick<TitleLayout, "overlapsSubject" | "hitsUi" | "offFrame"> {
  const { input, zones, W, H } = sc;
  let overlapsSubject = false;
  if (input.avoid) {
    const a = input.avoid;
    let box: Box = { x: a.x * W, y: a.y * H, w: a.w * W, h: a.h * H };
    if (zones.tall)
      box = { x: box.x - 0.1 * box.w, y: box.y - box.h / 2, w: 1.2 * box.w, h: 1.5 * box.h };
    overlapsSubject = intersects(block, box);
  }
  const hitsUi =
    zones.tall && block.w > 0
      ? !inside(block, zones.grid!) ||
        intersects(block, zones.buttons!) ||
        intersects(block, zones.caption!)
      : false;
  const offFrame =
    block.x < -0.5 || block.y < -0.5 || block.x + block.w > W + 0.5 || block.y + block.h > H + 0.5;
  return { overlapsSubject, hitsUi, offFrame };
}

/** The darkening behind the title, from its edge of the frame to just past the block. */
function scrimOf(sc: TitleScope, block: Box): TitleLayout["scrim"] {
  const { t, input, c, H } = sc;
  const fromTop = t.position === "top" || !!input.split;
  return t.scrim
    ? fromTop
      ? { from: 0, to: Math.min(H, block.y + block.h + 0.12 * c), fromTop: true }
      : { from: Math.max(0, block.y - 0.12 * c), to: H, fromTop: false }
    : undefined;
}

/** The designer's own layers of the template, laid out with the title's text. */
function titleLayers(sc: TitleScope): LaidLayer[] {
  const { t, text, measure } = sc;
  return t.layers?.length
    ? layoutLayers(
        sc.input.frame,
        t.layers,
        {
          line1: text.line1,
          line2: text.line2,
          ...(text.line3 ? { line3: text.line3 } : {}),
          ...(text.nameTag ? { nameTag: text.nameTag } : {}),
          accent: text.accent,
        },
        measure,
      )
    : [];
}

function layoutAt(input: TitleInput, s: number): TitleLayout {
  const sc = titleScope(input, s);
  const { t, look, c, band, leftAligned } = sc;
  const laid = titleRows(sc);
  const { rows, big } = laid;

  // Heights with the gaps between groups, the name tag, the badge and the decorations above.
  let total = textHeight(sc, laid);
  const nameTag = nameTagOf(sc);
  if (nameTag) total += 0.5 * nameTag.px + nameTag.h;
  const badge = badgeOf(sc);
  if (badge) total += 0.025 * (c * s) + badge.h;
  const { burstRow, tag, tagRow, tagPx } = decorRoom(sc);
  total += burstRow + tagRow;

  // Vertical place of the block.
  let top: number;
  if (t.position === "middle" || input.split) top = band.y + (band.h - total) / 2;
  else if (t.position === "lower") top = band.y + band.h - total;
  else top = band.y;

  let y = top + burstRow;
  const decor: TitleLayout["decor"] = [];
  if (tag) {
    const w = sc.measure(tag.text!, fontOf(t.line2, tagPx, 700)) + 1.3 * tagPx;
    decor.push({
      kind: "tag",
      x: leftAligned ? band.x : band.x + (band.w - w) / 2,
      y,
      w,
      h: 1.7 * tagPx,
      text: tag.text!,
      bg: tag.bg ?? "#E11D48",
      color: tag.color ?? "#FFFFFF",
      font: fontOf(t.line2, tagPx, 700),
    });
    y += tagRow;
  }
  y = big ? placeBeside(sc, big, rows, y) : placeStack(sc, laid, y);
  if (nameTag) {
    y += 0.5 * nameTag.px;
    nameTag.x = leftAligned ? band.x : band.x + (band.w - nameTag.w) / 2;
    nameTag.y = y;
    y += nameTag.h;
  }
  if (badge) {
    y += 0.025 * c * s;
    badge.x = leftAligned ? band.x : band.x + (band.w - badge.w) / 2;
    badge.y = y;
    y += badge.h;
  }

  const block = blockOf(sc, [...rows, ...(big ? [big] : [])], [nameTag, badge, ...decor], top, y);
  const panel = panelAround(sc, block);
  decorAround(sc, rows, block, decor);
  const scrim = scrimOf(sc, block);
  const layers = titleLayers(sc);
  return {
    frame: input.frame,
    scale: s,
    band,
    rows: big ? [big, ...rows] : rows,
    underline: t.accentUnderline,
    accentColor: t.accentColor,
    accentBox: look?.accentFx === "box",
    ...(nameTag ? { nameTag } : {}),
    ...(badge ? { badge } : {}),
    ...(laid.vsBadge ? { vsBadge: laid.vsBadge } : {}),
    ...(panel ? { panel } : {}),
    decor,
    ...(scrim ? { scrim } : {}),
    dim: look?.dim ?? 0,
    block,
    ...blockHits(sc, block),
    layers,
    hideBase: t.hideBase === true && layers.length > 0,
  };
}

const round2 = (x: number) => Math.round(x * 100) / 100;

/**
 * The title laid out on a frame: a stored fit scale is used as it is when no subject is to be
 * avoided; otherwise scale 1, 0.94, … 0.4 while it overlaps the subject, hits the platforms'
 * zones or leaves the frame (below 0.64 only the subject stops the search).
 */
export function layoutTitle(input: TitleInput): TitleLayout {
  if (input.fit !== undefined && !input.avoid) {
    return layoutAt(input, round2(Math.min(1, Math.max(0.4, input.fit))));
  }
  let last: TitleLayout | undefined;
  for (let s = 1; s >= 0.4 - 1e-9; s = round2(s - 0.06)) {
    const layout = layoutAt(input, Math.max(0.4, s));
    last = layout;
    if (!layout.overlapsSubject && !layout.hitsUi && !layout.offFrame) return layout;
    if (s < 0.64 && !layout.hitsUi && !layout.offFrame) return layout;
  }
  return last ?? layoutAt(input, 0.4);
}

function star(
  ctx: Ctx2D,
  cx: number,
  cy: number,
  points: number,
  outer: number,
  inner: number,
): void {
  ctx.beginPath();
  for (let i = 0; i < points * 2; i++) {
    const r = i % 2 === 0 ? outer : inner;
    const a = -Math.PI / 2 + (i * Math.PI) / points;
    const x = cx + r * Math.cos(a);
    const y = cy + r * Math.sin(a);
    if (i === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
  ctx.closePath();
}

function drawRowBox(ctx: Ctx2D, row: TitleRow): void {
  const b = row.box;
  if (!b) return;
  ctx.save();
  ctx.fillStyle = b.color;
  if (b.shape === "marker") {
    ctx.globalAlpha *= 0.92;
    const slant = 0.15 * b.h;
    ctx.beginPath();
    ctx.moveTo(b.x + slant, b.y);
    ctx.lineTo(b.x + b.w, b.y);
    ctx.lineTo(b.x + b.w - slant, b.y + b.h);
    ctx.lineTo(b.x, b.y + b.h);
    ctx.closePath();
    ctx.fill();
  } else {
    ctx.shadowColor = "rgba(0,0,0,0.35)";
    ctx.shadowBlur = 0.15 * row.px;
    ctx.shadowOffsetY = 0.05 * row.px;
    const radius =
      b.shape === "pill" ? b.h / 2 : b.shape === "round" ? Math.min(0.26 * b.h, 0.3 * row.px) : 0;
    roundRect(ctx, b.x, b.y, b.w, b.h, radius);
    ctx.fill();
    ctx.shadowColor = "transparent";
    if (b.border) {
      ctx.strokeStyle = b.border;
      ctx.lineWidth = Math.max(2, 0.06 * row.px);
      ctx.stroke();
    }
    if (b.shape === "tape") {
      ctx.fillStyle = "rgba(255,255,255,0.45)";
      for (const side of [0, 1]) {
        ctx.save();
        ctx.translate(side ? b.x + b.w : b.x, b.y + b.h / 2);
        ctx.rotate(((side ? 32 : -32) * Math.PI) / 180);
        ctx.fillRect(-0.2 * b.h, -0.5 * b.h, 0.4 * b.h, b.h);
        ctx.restore();
      }
    }
  }
  ctx.restore();
}

function drawRowText(ctx: Ctx2D, row: TitleRow, layout: TitleLayout): void {
  const { style, fx, px } = row;
  ctx.save();
  const cx = row.x + row.width / 2;
  if (fx.rotate || fx.skew) {
    ctx.translate(cx, row.y);
    if (fx.rotate) ctx.rotate((fx.rotate * Math.PI) / 180);
    if (fx.skew) ctx.transform(1, 0, Math.tan((fx.skew * Math.PI) / 180), 1, 0, 0);
    ctx.translate(-cx, -row.y);
  }
  drawRowBox(ctx, row);
  ctx.font = row.font;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.lineJoin = "round";
  const each = (draw: (text: string, x: number, y: number) => void, dx = 0, dy = 0) => {
    for (const run of row.runs) draw(run.text, row.x + run.x + dx, row.y + dy);
  };
  let shadowPending = style.shadow;
  const shadowOn = () => {
    if (!shadowPending) return;
    ctx.shadowColor = "rgba(0,0,0,0.55)";
    ctx.shadowBlur = 0.18 * px;
    ctx.shadowOffsetY = 0.06 * px;
  };
  const shadowOff = () => {
    if (!shadowPending) return;
    ctx.shadowColor = "transparent";
    ctx.shadowBlur = 0;
    ctx.shadowOffsetY = 0;
    shadowPending = false;
  };
  if (layout.accentBox) {
    for (const run of row.runs) {
      if (!run.accent) continue;
      ctx.fillStyle = layout.accentColor;
      roundRect(
        ctx,
        row.x + run.x - 0.12 * px,
        row.y - 0.62 * px,
        run.width + 0.24 * px,
        1.24 * px,
        0.12 * px,
      );
      ctx.fill();
    }
  }
  if (fx.extrude && fx.extrude.depth > 0) {
    const depth = (fx.extrude.depth / 100) * px;
    const copies = Math.min(14, Math.max(2, Math.ceil(depth / Math.max(1, 0.012 * px))));
    ctx.fillStyle = fx.extrude.color;
    shadowOn();
    for (let i = copies; i >= 1; i--) {
      const d = (depth * i) / copies;
      each((t, x, y) => ctx.fillText(t, x, y), d, d);
      shadowOff();
    }
  }
  if (fx.glow) {
    ctx.save();
    ctx.shadowColor = fx.glow;
    ctx.fillStyle = fx.glow;
    for (const blur of [0.55, 0.28]) {
      ctx.shadowBlur = blur * px;
      each((t, x, y) => ctx.fillText(t, x, y));
    }
    ctx.restore();
  }
  const strokes = [...(fx.strokes ?? [])];
  const base = style.stroke?.width ?? 0;
  let outer = base;
  const stack = strokes.map((s) => {
    outer += 2 * s.width;
    return { color: s.color, width: outer };
  });
  for (let i = stack.length - 1; i >= 0; i--) {
    shadowOn();
    ctx.strokeStyle = stack[i]!.color;
    ctx.lineWidth = (stack[i]!.width / 100) * px;
    each((t, x, y) => ctx.strokeText(t, x, y));
    shadowOff();
  }
  if (style.stroke && base > 0) {
    shadowOn();
    ctx.strokeStyle = style.stroke.color;
    ctx.lineWidth = (base / 100) * px;
    each((t, x, y) => ctx.strokeText(t, x, y));
    shadowOff();
  }
  if (!(fx.outline && style.stroke)) {
    shadowOn();
    for (const run of row.runs) {
      let color = run.color;
      if (run.accent && row.box && contrastRatio(row.box.color, run.color) < 1.6)
        color = style.color;
      if (layout.accentBox && run.accent) color = textOn(layout.accentColor);
      if (fx.gradient && !run.accent) {
        const g = ctx.createLinearGradient(0, row.y - px / 2, 0, row.y + px / 2);
        g.addColorStop(0, style.color);
        g.addColorStop(1, fx.gradient);
        ctx.fillStyle = g;
      } else ctx.fillStyle = color;
      ctx.fillText(run.text, row.x + run.x, row.y);
      shadowOff();
      if (run.accent && layout.underline && !layout.accentBox) {
        ctx.fillStyle = color;
        ctx.fillRect(row.x + run.x, row.y + 0.52 * px, run.width, 0.07 * px);
      }
    }
  }
  if (row.bullet) {
    const b = row.bullet;
    ctx.fillStyle = layout.accentColor;
    ctx.beginPath();
    ctx.arc(b.x, b.y, b.d / 2, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = textOn(layout.accentColor);
    ctx.font = row.font.replace(/^\d+/, "800").replace(/[\d.]+px/, `${0.62 * px}px`);
    ctx.textAlign = "center";
    ctx.fillText(b.label, b.x, b.y);
  }
  ctx.restore();
}

export interface TitleAssets {
  picture?: CanvasImageSource & { width: number; height: number };
  logo?: CanvasImageSource & { width: number; height: number };
  /** The subject's centre for cropping the picture (frame fractions). */
  subject?: { x: number; y: number };
  clear?: boolean;
}

function drawPicture(
  ctx: Ctx2D,
  picture: NonNullable<TitleAssets["picture"]>,
  W: number,
  H: number,
  subject?: { x: number; y: number },
): void {
  const coverAspect = W / H;
  const aspect = picture.width / picture.height;
  const cx = subject?.x ?? 0.5;
  const cy = Math.min(0.6, subject?.y ?? 0.45);
  const crop = (dx: number, dy: number, dw: number, dh: number) => {
    const targetAspect = dw / dh;
    let sw = picture.width;
    let sh = picture.height;
    if (aspect > targetAspect) sw = sh * targetAspect;
    else sh = sw / targetAspect;
    const sx = Math.min(picture.width - sw, Math.max(0, cx * picture.width - sw / 2));
    const sy = Math.min(picture.height - sh, Math.max(0, cy * picture.height - sh / 2));
    ctx.drawImage(picture, sx, sy, sw, sh, dx, dy, dw, dh);
  };
  if (W > 1.2 * H && aspect < 0.6 * coverAspect) {
    ctx.save();
    ctx.filter = `blur(${0.03 * Math.min(W, H)}px) brightness(0.5)`;
    crop(0, 0, W, H);
    ctx.restore();
    crop(0.54 * W, 0, 0.46 * W, H);
    return;
  }
  crop(0, 0, W, H);
}

/** Draws a laid-out title: picture, dim, scrim, the look's lines and decorations, layers. */
export function drawTitle(ctx: Ctx2D, layout: TitleLayout, assets: TitleAssets = {}): void {
  const { width: W, height: H } = layout.frame;
  if (assets.clear !== false) ctx.clearRect(0, 0, W, H);
  if (assets.picture) drawPicture(ctx, assets.picture, W, H, assets.subject);
  if (layout.dim > 0) {
    ctx.fillStyle = `rgba(0,0,0,${layout.dim})`;
    ctx.fillRect(0, 0, W, H);
  }
  if (layout.scrim) {
    const { from, to, fromTop } = layout.scrim;
    const g = ctx.createLinearGradient(0, fromTop ? from : to, 0, fromTop ? to : from);
    g.addColorStop(0, "rgba(0,0,0,0.55)");
    g.addColorStop(1, "rgba(0,0,0,0)");
    ctx.fillStyle = g;
    ctx.fillRect(0, from, W, to - from);
  }
  if (!layout.hideBase) {
    for (const d of layout.decor.filter((x) => x.kind === "frame")) {
      ctx.strokeStyle = d.color;
      ctx.lineWidth = Math.max(2, 0.004 * Math.min(W, H));
      ctx.strokeRect(d.x, d.y, d.w, d.h);
    }
    if (layout.panel) {
      const p = layout.panel;
      ctx.save();
      ctx.translate(p.x + p.w / 2, p.y + p.h / 2);
      ctx.rotate((p.rotate * Math.PI) / 180);
      ctx.translate(-(p.x + p.w / 2), -(p.y + p.h / 2));
      ctx.shadowColor = "rgba(0,0,0,0.35)";
      ctx.shadowBlur = 0.04 * Math.min(p.w, p.h);
      ctx.shadowOffsetY = 0.02 * Math.min(p.w, p.h);
      ctx.fillStyle = p.color;
      const short = Math.min(p.w, p.h);
      roundRect(
        ctx,
        p.x,
        p.y,
        p.w,
        p.h,
        p.shape === "note" ? 0 : p.shape === "bubble" ? 0.22 * short : 0.12 * short,
      );
      ctx.fill();
      if (p.shape === "bubble") {
        const tail = 1.5 * (p.h * 0.05);
        const tx = p.x + 0.28 * p.w;
        ctx.beginPath();
        if (p.tailUp) {
          ctx.moveTo(tx - tail, p.y);
          ctx.lineTo(tx, p.y - tail * 2);
          ctx.lineTo(tx + tail, p.y);
        } else {
          ctx.moveTo(tx - tail, p.y + p.h);
          ctx.lineTo(tx, p.y + p.h + tail * 2);
          ctx.lineTo(tx + tail, p.y + p.h);
        }
        ctx.fill();
      }
      ctx.shadowColor = "transparent";
      if (p.border) {
        ctx.strokeStyle = p.border;
        ctx.lineWidth =
          p.shape === "bubble" ? Math.max(3, 0.025 * short) : Math.max(2, 0.012 * short);
        roundRect(ctx, p.x, p.y, p.w, p.h, p.shape === "bubble" ? 0.22 * short : 0.12 * short);
        ctx.stroke();
      }
      if (p.shape === "note") {
        ctx.fillStyle = "rgba(0,0,0,0.06)";
        ctx.fillRect(p.x, p.y + 0.8 * p.h, p.w, 0.2 * p.h);
        ctx.save();
        ctx.translate(p.x + p.w / 2, p.y);
        ctx.rotate((-4 * Math.PI) / 180);
        ctx.fillStyle = "rgba(255,255,255,0.55)";
        ctx.fillRect(-0.14 * p.w, -0.05 * p.h, 0.28 * p.w, 0.1 * p.h);
        ctx.restore();
      }
      ctx.restore();
    }
    const rows = [...layout.rows].sort((a, b) => Number(!!b.box) - Number(!!a.box));
    for (const row of rows) drawRowText(ctx, row, layout);
    if (layout.vsBadge) {
      const v = layout.vsBadge;
      ctx.save();
      ctx.translate(v.x, v.y);
      ctx.rotate((-8 * Math.PI) / 180);
      ctx.fillStyle = v.bg;
      ctx.beginPath();
      ctx.arc(0, 0, v.d / 2, 0, Math.PI * 2);
      ctx.fill();
      ctx.strokeStyle = (luminance(v.bg) ?? 0) > 0.45 ? "#111111" : "#FFFFFF";
      ctx.lineWidth = 0.12 * (v.d / 2);
      ctx.stroke();
      ctx.fillStyle = v.color;
      ctx.font = v.font;
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.fillText("VS", 0, 0);
      ctx.restore();
    }
    for (const d of layout.decor) {
      ctx.save();
      if (d.kind === "tag") {
        ctx.fillStyle = d.bg ?? "#E11D48";
        roundRect(ctx, d.x, d.y, d.w, d.h, 0.18 * d.h);
        ctx.fill();
        ctx.fillStyle = d.color;
        ctx.font = d.font!;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(d.text ?? "", d.x + d.w / 2, d.y + d.h / 2);
      } else if (d.kind === "rules") {
        ctx.fillStyle = d.color;
        ctx.fillRect(d.x, d.y, d.w, d.h);
      } else if (d.kind === "scribble") {
        ctx.strokeStyle = d.color;
        ctx.lineWidth = Math.max(3, d.h);
        ctx.lineCap = "round";
        for (const [offset, amp] of [
          [0, 1],
          [0.8, 0.6],
        ] as const) {
          const waves = Math.max(3, Math.round(d.w / (9 * d.h)));
          ctx.beginPath();
          for (let i = 0; i <= waves * 8; i++) {
            const x = d.x + (d.w * i) / (waves * 8);
            const y = d.y + offset * d.h + amp * d.h * Math.sin((i / 8) * Math.PI);
            if (i === 0) ctx.moveTo(x, y);
            else ctx.lineTo(x, y);
          }
          ctx.stroke();
        }
      } else if (d.kind === "burst") {
        const r = d.w / 2;
        ctx.translate(d.x + r, d.y + r);
        ctx.rotate((12 * Math.PI) / 180);
        star(ctx, 0, 0, 14, 1.1 * r, 0.84 * r);
        ctx.fillStyle = d.bg ?? "#E11D48";
        ctx.fill();
        ctx.strokeStyle = "#FFFFFF";
        ctx.lineWidth = 0.08 * r;
        ctx.stroke();
        ctx.fillStyle = d.color;
        ctx.font = d.font!;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(d.text ?? "", 0, 0);
      } else if (d.kind === "ring") {
        const r = d.w / 2;
        const stroke = Math.max(3, 0.012 * Math.min(W, H));
        for (const [color, width] of [
          ["rgba(0,0,0,0.45)", 1.7 * stroke],
          [d.color, stroke],
        ] as const) {
          ctx.strokeStyle = color;
          ctx.lineWidth = width;
          ctx.beginPath();
          ctx.ellipse(d.x + r, d.y + r, 1.04 * r, 0.94 * r, -0.25, 0, Math.PI * 2.1);
          ctx.stroke();
        }
      }
      ctx.restore();
    }
    if (layout.nameTag) {
      const n = layout.nameTag;
      ctx.fillStyle = n.bg;
      roundRect(ctx, n.x, n.y, n.w, n.h, 0.18 * n.h);
      ctx.fill();
      ctx.fillStyle = n.color;
      ctx.font = n.font;
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.fillText(n.text, n.x + n.w / 2, n.y + n.h / 2);
    }
    if (layout.badge) {
      const b = layout.badge;
      if (b.logo && assets.logo) ctx.drawImage(assets.logo, b.x, b.y, b.w, b.h);
      else if (b.text) {
        ctx.fillStyle = b.bg;
        roundRect(ctx, b.x, b.y, b.w, b.h, b.h / 2);
        ctx.fill();
        ctx.fillStyle = b.color;
        ctx.font = b.font!;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(b.text, b.x + b.w / 2, b.y + b.h / 2);
      }
    }
  }
  drawLayers(ctx, layout.layers);
}

/** The platforms' zones drawn over a cover (outside the grid dimmed, buttons and caption tinted). */
export function drawGuides(ctx: Ctx2D, frame: { width: number; height: number }): void {
  const zones = frameZones(frame.width, frame.height);
  if (!zones.grid) return;
  const g = zones.grid;
  ctx.save();
  ctx.fillStyle = "rgba(0,0,0,0.38)";
  ctx.fillRect(0, 0, frame.width, g.y);
  ctx.fillRect(0, g.y + g.h, frame.width, frame.height - g.y - g.h);
  ctx.setLineDash([12, 8]);
  ctx.strokeStyle = "#FFFFFF";
  ctx.lineWidth = 3;
  ctx.strokeRect(g.x + 1.5, g.y + 1.5, g.w - 3, g.h - 3);
  ctx.setLineDash([]);
  ctx.fillStyle = "rgba(239,68,68,0.25)";
  for (const zone of [zones.buttons!, zones.caption!]) ctx.fillRect(zone.x, zone.y, zone.w, zone.h);
  ctx.restore();
}
