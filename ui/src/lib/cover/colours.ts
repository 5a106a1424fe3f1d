// Every colour of a title template, reached through one function: recolouring a slot, swapping a
// colour everywhere and listing the slots a creator can recolour all walk the template the same way.

import { textOn } from "../style";
import { thEdit } from "../../i18n/thEdit";
import type { CoverLayer } from "./layers";
import type { DecorKind, LineFx, TitleLook, TitleTemplate } from "./templates";

/**
 * Answers the colour a slot takes; `key` names the slot ("line1.color", "look.fx.line2.box",
 * "look.decor.0", "layers.3.fill", …). An answer that is not "#" and six hex digits keeps the old
 * colour.
 */
export type ColourMap = (colour: string, key: string) => string;

const W = "#FFFFFF";
const LINES = ["line1", "line2", "line3"] as const;

const hex6 = (v: string): string | undefined =>
  /^#[0-9a-f]{6}$/i.test(v) ? v.toUpperCase() : undefined;

/** The colour a decoration is drawn in when it stores none. */
function decorDefault(kind: DecorKind, accent: string): string {
  if (kind === "scribble") return accent;
  if (kind === "ring") return "#FF3B30";
  return W;
}

/**
 * A copy of the template with every colour passed through `map`, the layers' too. A colour the
 * drawing takes by default (the big glyph, the VS badge and the second accent follow the accent
 * colour, a decoration its kind's colour) is offered as that colour and stored only when the map
 * changes it, so an unchanged template comes back equal.
 */
export function mapTemplateColours(template: TitleTemplate, map: ColourMap): TitleTemplate {
  const t = structuredClone(template);
  const to = (colour: string, key: string) => hex6(map(colour, key)) ?? colour;
  const accentBefore = t.accentColor;
  for (const line of LINES) {
    const style = t[line];
    style.color = to(style.color, `${line}.color`);
    if (style.stroke) style.stroke.color = to(style.stroke.color, `${line}.stroke`);
  }
  t.accentColor = to(t.accentColor, "accent");
  t.nameTag.bg = to(t.nameTag.bg, "nameTag.bg");
  t.nameTag.color = to(t.nameTag.color, "nameTag.color");
  t.badge.bg = to(t.badge.bg, "badge.bg");
  t.badge.color = to(t.badge.color, "badge.color");
  if (t.look) mapLook(t.look, accentBefore, to);
  if (t.layers) t.layers = t.layers.map((layer, i) => mapLayer(layer, `layers.${i}`, to));
  return t;
}

/** A default colour visited as itself; written only when the map answers another. */
function optional(
  value: string | undefined,
  fallback: string,
  key: string,
  to: (c: string, k: string) => string,
): string | undefined {
  const next = to(value ?? fallback, key);
  return value !== undefined || next !== fallback ? next : undefined;
}

function mapFx(fx: LineFx, prefix: string, to: (c: string, k: string) => string): void {
  if (fx.box) {
    fx.box.color = to(fx.box.color, `${prefix}.box`);
    if (fx.box.border) fx.box.border = to(fx.box.border, `${prefix}.box.border`);
  }
  fx.strokes?.forEach((s, i) => (s.color = to(s.color, `${prefix}.strokes.${i + 1}`)));
  if (fx.extrude) fx.extrude.color = to(fx.extrude.color, `${prefix}.extrude`);
  if (fx.gradient) fx.gradient = to(fx.gradient, `${prefix}.gradient`);
  if (fx.glow) fx.glow = to(fx.glow, `${prefix}.glow`);
}

function mapLook(look: TitleLook, accent: string, to: (c: string, k: string) => string): void {
  for (const line of LINES) {
    const fx = look.fx?.[line];
    if (fx) mapFx(fx, `look.fx.${line}`, to);
  }
  if (look.panel) {
    look.panel.color = to(look.panel.color, "look.panel");
    if (look.panel.border) look.panel.border = to(look.panel.border, "look.panel.border");
  }
  const accent2 = optional(look.accent2, accent, "look.accent2", to);
  if (accent2) look.accent2 = accent2;
  if (look.big || look.arrange === "number") {
    const big = (look.big ??= {});
    const color = optional(big.color, accent, "look.big", to);
    if (color) big.color = color;
    if (big.gradient) big.gradient = to(big.gradient, "look.big.gradient");
    if (big.stroke) big.stroke.color = to(big.stroke.color, "look.big.stroke");
    if (big.extrude) big.extrude.color = to(big.extrude.color, "look.big.extrude");
    if (Object.keys(big).length === 0) delete look.big;
  }
  if (look.vs || look.arrange === "vs") {
    const bg = optional(look.vs?.bg, accent, "look.vs", to);
    const textBefore = look.vs?.color ?? textOn(look.vs?.bg ?? accent);
    const text = to(textBefore, "look.vs.text");
    if (look.vs || bg || text !== textBefore) look.vs = { ...(bg ? { bg } : {}), color: text };
  }
  look.decor?.forEach((d, i) => {
    const key = `look.decor.${i}`;
    if (d.kind === "tag" || d.kind === "burst") {
      d.bg = to(d.bg ?? "#E11D48", key);
      d.color = to(d.color ?? W, `${key}.text`);
    } else {
      const color = optional(d.color, decorDefault(d.kind, accent), key, to);
      if (color) d.color = color;
    }
  });
}

function mapLayer(
  layer: CoverLayer,
  prefix: string,
  to: (c: string, k: string) => string,
): CoverLayer {
  switch (layer.kind) {
    case "text":
      return {
        ...layer,
        color: to(layer.color, `${prefix}.color`),
        ...(layer.gradient ? { gradient: to(layer.gradient, `${prefix}.gradient`) } : {}),
        strokes: layer.strokes.map((s, i) => ({
          ...s,
          color: to(s.color, `${prefix}.strokes.${i + 1}`),
        })),
        ...(layer.bg ? { bg: { ...layer.bg, color: to(layer.bg.color, `${prefix}.bg`) } } : {}),
        emphasisColor: to(layer.emphasisColor, `${prefix}.emphasis`),
      };
    case "shape":
      return {
        ...layer,
        fill: layer.fill === null ? null : to(layer.fill, `${prefix}.fill`),
        ...(layer.gradient ? { gradient: to(layer.gradient, `${prefix}.gradient`) } : {}),
        ...(layer.border
          ? { border: { ...layer.border, color: to(layer.border.color, `${prefix}.border`) } }
          : {}),
      };
    case "sticker":
      return {
        ...layer,
        bg: to(layer.bg, `${prefix}.bg`),
        color: to(layer.color, `${prefix}.color`),
      };
    case "arrow":
      return { ...layer, color: to(layer.color, `${prefix}.color`) };
    default:
      return layer;
  }
}

export interface ColourSlot {
  key: string;
  label: string;
  colour: string;
}

const SLOT = thEdit.titles.slots;

/** The Thai label of a slot the creator recolours from the template's own colours; none for others. */
function slotLabel(template: TitleTemplate, key: string): string | undefined {
  const fx = /^look\.fx\.line([123])\.(box|gradient|glow|extrude|strokes\.(\d))$/.exec(key);
  if (fx) {
    const n = Number(fx[1]);
    if (fx[3]) return SLOT.stroke(Number(fx[3]), n);
    const part = fx[2] as "box" | "gradient" | "glow" | "extrude";
    return SLOT[part](n);
  }
  const look = template.look;
  switch (key) {
    case "look.panel":
      return SLOT.panel;
    case "look.big":
      return look?.arrange === "number" ? SLOT.big : undefined;
    case "look.big.gradient":
      return look?.arrange === "number" ? SLOT.bigGradient : undefined;
    case "look.vs":
      return look?.arrange === "vs" ? SLOT.vs : undefined;
    case "look.accent2":
      return SLOT.accent2;
    default:
      break;
  }
  const decor = /^look\.decor\.(\d+)$/.exec(key);
  if (decor && look?.decor) {
    const index = Number(decor[1]);
    const kind = look.decor[index]!.kind;
    const same = look.decor.filter((d) => d.kind === kind);
    const name = SLOT.decorKinds[kind];
    const nth =
      same.length > 1
        ? ` ${look.decor.slice(0, index + 1).filter((d) => d.kind === kind).length}`
        : "";
    return SLOT.decor(`${name}${nth}`);
  }
  return undefined;
}

/**
 * The colour slots of a decorated look the creator can recolour, in the order they are drawn
 * from, each with its Thai label and the colour it shows now. The lines' own colours, the accent
 * and the name tag have their own fields; a template without a look (or whose look is hidden
 * under its designer layers) has none here.
 */
export function templateColourSlots(template: TitleTemplate): ColourSlot[] {
  // Designer layers that hide the basic lines hide the look with them: nothing of it shows.
  if (!template.look || (template.hideBase && template.layers?.length)) return [];
  const slots: ColourSlot[] = [];
  mapTemplateColours(template, (colour, key) => {
    const label = slotLabel(template, key);
    if (label) slots.push({ key, label, colour });
    return colour;
  });
  return slots;
}

/**
 * The template with one slot recoloured. A badge or tag background takes its text to white or
 * near-black, whichever reads on it, as the brand colours do: that text has no field of its own.
 */
export function recolourTemplate(
  template: TitleTemplate,
  key: string,
  colour: string,
): TitleTemplate {
  const next = hex6(colour);
  if (!next) return template;
  const decor = /^look\.decor\.(\d+)$/.exec(key);
  const kind = decor ? template.look?.decor?.[Number(decor[1])]?.kind : undefined;
  const paired = key === "look.vs" || kind === "tag" || kind === "burst" ? `${key}.text` : "";
  const text = textOn(next);
  return mapTemplateColours(template, (c, k) => {
    if (k === key) return next;
    if (k === paired) return text;
    return c;
  });
}
