// The hook title templates of a channel: the catalogue, the stored template and its repair, the
// brand colours applied to a catalogue template, and a clip's title lines.

import { contrastRatio, isHexColor, mixColour, textOn } from "../style";
import { thEdit } from "../../i18n/thEdit";
import { readLayers, type CoverLayer } from "./layers";
import { isJsonRecord, type JsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export type TitlePosition = "top" | "middle" | "lower";

export interface LineStyle {
  font: string;
  weight: number;
  size: number;
  color: string;
  stroke: { color: string; width: number } | null;
  shadow: boolean;
}

export type BoxShape = "rect" | "round" | "pill" | "marker" | "tape";

export interface LineFx {
  box?: { color: string; shape: BoxShape; full?: boolean; border?: string };
  rotate?: number;
  skew?: number;
  strokes?: { color: string; width: number }[];
  extrude?: { color: string; depth: number };
  gradient?: string;
  glow?: string;
  outline?: boolean;
  upper?: boolean;
}

export type DecorKind = "tag" | "burst" | "rules" | "frame" | "scribble" | "ring";

export interface Decor {
  kind: DecorKind;
  text?: string;
  bg?: string;
  color?: string;
}

export interface TitleLook {
  align?: "center" | "left";
  arrange?: "stack" | "number" | "vs" | "list";
  fx?: { line1?: LineFx; line2?: LineFx; line3?: LineFx };
  gap?: number;
  panel?: { shape: "bubble" | "note" | "card"; color: string; border?: string; rotate?: number };
  accentFx?: "box";
  accent2?: string;
  big?: {
    color?: string;
    gradient?: string;
    stroke?: { color: string; width: number };
    extrude?: { color: string; depth: number };
  };
  vs?: { bg?: string; color: string };
  dim?: number;
  decor?: Decor[];
}

export interface TitleTemplate {
  enabled: boolean;
  preset: PresetKey;
  position: TitlePosition;
  line1: LineStyle;
  line2: LineStyle;
  line3: LineStyle & { enabled: boolean };
  accentColor: string;
  accentUnderline: boolean;
  nameTag: { enabled: boolean; bg: string; color: string; prefix: string };
  badge: { enabled: boolean; text: string; useLogo: boolean; bg: string; color: string };
  durationSec: number;
  holdHookScene: boolean;
  scrim: boolean;
  look?: TitleLook;
  layers?: CoverLayer[];
  hideBase?: boolean;
}

export const PRESET_KEYS = [
  "talk", "interview", "plain", "triple", "pop3d", "marker", "gradient", "split2", "brandcard",
  "tiktok", "minimal", "serif", "sticker", "note", "bubble", "neon", "circle", "news", "shock",
  "ytbar", "bignum", "vs", "list", "stack3", "scriptmix", "namebar", "technews", "scroll", "collage",
] as const; // prettier-ignore
export type PresetKey = (typeof PRESET_KEYS)[number];

export type PresetGroup = "headline" | "news" | "minimal" | "fun" | "compare" | "brand";

const GROUPS: Readonly<Record<PresetKey, PresetGroup>> = {
  talk: "headline", interview: "headline", plain: "minimal", triple: "headline", pop3d: "headline",
  marker: "headline", gradient: "brand", split2: "brand", brandcard: "brand", tiktok: "minimal",
  minimal: "minimal", serif: "minimal", sticker: "fun", note: "fun", bubble: "fun", neon: "fun",
  circle: "fun", news: "news", shock: "news", ytbar: "news", bignum: "compare", vs: "compare",
  list: "compare", stack3: "headline", scriptmix: "fun", namebar: "brand", technews: "news",
  scroll: "fun", collage: "compare",
}; // prettier-ignore

const FITS: Readonly<Record<PresetKey, string>> = {
  talk: "talking head, any topic",
  interview: "interview / guest talk with a name tag",
  plain: "any topic, calm",
  triple: "bold claim, strong hook",
  pop3d: "fun / lifestyle / tips",
  marker: "study / explain / how-to",
  gradient: "brand / product / announcement",
  split2: "two-part title, statement + twist",
  brandcard: "series / brand channel",
  tiktok: "casual, everyday talk",
  minimal: "calm, thoughtful, business",
  serif: "premium, story, quote",
  sticker: "fun, tips, playful",
  note: "tips, reminders, lessons",
  bubble: 'question titles with "…ไหม?" or "ทำยังไง?"',
  neon: "tech, gaming, night, AI",
  circle: "look at this / reveal / reaction",
  news: "news, update, announcement",
  shock: "shocking, urgent, surprising",
  ytbar: "episode, explainer, series",
  bignum: 'titles with a number such as "3 วิธี", "5 ข้อ", "90%"',
  vs: 'comparisons such as "A vs B", "…หรือ…", "…กับ…"',
  list: 'lists, steps, tips such as "3 ข้อ", "ขั้นตอน"',
  stack3: "one strong keyword in the middle, talking head",
  scriptmix: "creator tips, personal, friendly topics",
  namebar: "interviews, podcasts with a guest",
  technews: "tech news, product updates, AI news",
  scroll: "storytelling, history, podcasts, curiosity",
  collage: "comparisons, A vs B, before / after",
};

export interface PresetInfo {
  key: PresetKey;
  label: string;
  description: string;
  group: PresetGroup;
  /** When the template suits (English, for the AI). */
  fits: string;
}

export function presetInfo(key: PresetKey): PresetInfo {
  const text = thEdit.titles.presets[key];
  return {
    key,
    label: text.label,
    description: text.description,
    group: GROUPS[key],
    fits: FITS[key],
  };
}

const W = "#FFFFFF";
const K = "#111111";

function ls(
  font: string,
  weight: number,
  size: number,
  color: string,
  stroke: [string, number] | null = null,
  shadow = true,
): LineStyle {
  return {
    font,
    weight,
    size,
    color,
    stroke: stroke ? { color: stroke[0], width: stroke[1] } : null,
    shadow,
  };
}

interface PresetDef {
  position?: TitlePosition;
  line1: LineStyle;
  line2: LineStyle;
  line3?: LineStyle;
  accent: string;
  underline?: boolean;
  nameTag?: boolean;
  badge?: { enabled: boolean; useLogo: boolean };
  scrim?: boolean;
  look?: TitleLook;
  line3On?: boolean;
  hideBase?: boolean;
  layers?: unknown[];
}

const LAYER_NAMES = thEdit.titles.layerNames;

const L = (
  id: keyof typeof LAYER_NAMES,
  source: string,
  place: [number, number, number, number, number?],
  style: Record<string, unknown>,
) => ({
  id,
  name: LAYER_NAMES[id],
  kind: "text",
  source,
  place: { x: place[0], y: place[1], w: place[2], h: place[3], rot: place[4] ?? 0 },
  font: "Kanit",
  weight: 800,
  size: 9,
  color: W,
  emphasisColor: "#FFE14D",
  shadow: true,
  maxLines: 1,
  ...style,
});

const PRESETS: Readonly<Record<PresetKey, PresetDef>> = {
  talk: {
    position: "top",
    line1: ls("Kanit", 800, 10.5, "#FF2D55", [W, 16]),
    line2: ls("Kanit", 800, 8.6, W, [K, 16]),
    line3: ls("Kanit", 600, 5, W, [K, 14]),
    accent: "#FF2D55",
  },
  interview: {
    position: "lower",
    line1: ls("Prompt", 500, 5.6, W),
    line2: ls("Prompt", 800, 11, W),
    line3: ls("Prompt", 500, 4.4, W),
    accent: "#FFD400",
    nameTag: true,
    badge: { enabled: true, useLogo: false },
    scrim: true,
  },
  plain: {
    position: "top",
    line1: ls("Kanit", 700, 9, W, [K, 14]),
    line2: ls("Kanit", 700, 9, W, [K, 14]),
    line3: ls("Kanit", 500, 5, W, [K, 14]),
    accent: "#2563EB",
    underline: true,
  },
  triple: {
    line1: ls("Chonburi", 400, 10, "#FFE14D", [K, 10]),
    line2: ls("Chonburi", 400, 7.8, W, [K, 10]),
    accent: "#FF2D55",
    look: {
      fx: {
        line1: {
          strokes: [
            { color: W, width: 8 },
            { color: K, width: 6 },
          ],
        },
        line2: {
          strokes: [
            { color: "#FF2D55", width: 7 },
            { color: K, width: 5 },
          ],
        },
      },
    },
  },
  pop3d: {
    line1: ls("Mitr", 700, 10, W, [K, 9], false),
    line2: ls("Mitr", 700, 8, "#FFE14D", [K, 9], false),
    accent: "#22D3EE",
    look: {
      fx: {
        line1: { rotate: -3, extrude: { color: "#7C3AED", depth: 8 } },
        line2: { rotate: -3, extrude: { color: K, depth: 7 } },
      },
    },
  },
  marker: {
    line1: ls("Kanit", 700, 9, K, null, false),
    line2: ls("Kanit", 700, 8, K, null, false),
    accent: "#E11D48",
    look: {
      align: "left",
      gap: 0.12,
      fx: {
        line1: { box: { color: "#FFE14D", shape: "marker" } },
        line2: { box: { color: "#7CF0B2", shape: "marker" } },
      },
    },
  },
  gradient: {
    line1: ls("Kanit", 800, 10.5, "#7C3AED", [W, 14], false),
    line2: ls("Kanit", 800, 8, W, [K, 14]),
    accent: "#EC4899",
    look: { fx: { line1: { gradient: "#EC4899", extrude: { color: K, depth: 5 } } } },
  },
  split2: {
    line1: ls("Kanit", 800, 9, W, null, false),
    line2: ls("Kanit", 800, 8, K, null, false),
    accent: "#FFE14D",
    look: {
      gap: 0,
      fx: {
        line1: { box: { color: "#2563EB", shape: "rect", full: true } },
        line2: { box: { color: "#FFE14D", shape: "rect", full: true } },
      },
    },
  },
  brandcard: {
    position: "lower",
    line1: ls("Kanit", 800, 8.5, W, null, false),
    line2: ls("Kanit", 600, 6, "#FFE14D", null, false),
    accent: "#FFE14D",
    badge: { enabled: true, useLogo: true },
    look: { panel: { shape: "card", color: "#2563EB" } },
  },
  tiktok: {
    line1: ls("Prompt", 700, 7.6, K, null, false),
    line2: ls("Prompt", 700, 7.6, K, null, false),
    accent: "#E11D48",
    look: {
      gap: 0,
      fx: {
        line1: { box: { color: W, shape: "round" } },
        line2: { box: { color: W, shape: "round" } },
      },
    },
  },
  minimal: {
    line1: ls("IBM Plex Sans Thai", 700, 8.4, W),
    line2: ls("IBM Plex Sans Thai", 400, 6.2, W),
    accent: W,
    scrim: true,
    look: { align: "left", accentFx: "box", decor: [{ kind: "rules", color: W }] },
  },
  serif: {
    line1: ls("Trirong", 600, 9.6, W),
    line2: ls("Trirong", 400, 6.4, "#E8D9A8"),
    accent: "#E8D9A8",
    look: { dim: 0.22, gap: 0.3, decor: [{ kind: "rules", color: "#E8D9A8" }] },
  },
  sticker: {
    line1: ls("Mitr", 700, 8.6, K),
    line2: ls("Mitr", 700, 7.6, K),
    accent: "#E11D48",
    look: {
      gap: 0.25,
      fx: {
        line1: { rotate: -4, box: { color: W, shape: "tape" } },
        line2: { rotate: 3, box: { color: "#FFE14D", shape: "tape" } },
      },
    },
  },
  note: {
    line1: ls("Mali", 700, 8.4, "#1F2937", null, false),
    line2: ls("Mali", 700, 7, "#E11D48", null, false),
    accent: "#E11D48",
    look: {
      panel: { shape: "note", color: "#FFF3A3", rotate: -3 },
      decor: [{ kind: "scribble", color: "#E11D48" }],
    },
  },
  bubble: {
    line1: ls("Prompt", 800, 8.2, K, null, false),
    line2: ls("Prompt", 800, 7.4, "#2563EB", null, false),
    accent: "#E11D48",
    look: { panel: { shape: "bubble", color: W, border: K } },
  },
  neon: {
    line1: ls("Chakra Petch", 700, 9.4, W, ["#FF2BD6", 7], false),
    line2: ls("Chakra Petch", 700, 7.6, W, ["#22D3EE", 7], false),
    accent: "#22D3EE",
    look: {
      dim: 0.35,
      fx: { line1: { glow: "#FF2BD6", upper: true }, line2: { glow: "#22D3EE", upper: true } },
    },
  },
  circle: {
    line1: ls("Kanit", 800, 9.6, "#FFE14D", [K, 14]),
    line2: ls("Kanit", 800, 8, W, [K, 14]),
    accent: "#FF3B30",
    look: { decor: [{ kind: "ring", color: "#FF3B30" }] },
  },
  news: {
    position: "lower",
    line1: ls("Prompt", 800, 8.4, "#FFD400", null, false),
    line2: ls("Prompt", 700, 6.6, W, null, false),
    accent: "#FFD400",
    look: {
      align: "left",
      gap: 0,
      fx: {
        line1: { box: { color: K, shape: "rect" } },
        line2: { box: { color: K, shape: "rect" } },
      },
      decor: [{ kind: "tag", text: thEdit.titles.newsTag, bg: "#E11D48", color: W }],
    },
  },
  shock: {
    line1: ls("Kanit", 800, 10.4, "#FFE600", ["#E11D48", 12], false),
    line2: ls("Kanit", 800, 8.2, W, [K, 14], false),
    accent: "#FFE600",
    look: {
      fx: {
        line1: { skew: -14, rotate: -4, extrude: { color: K, depth: 7 } },
        line2: { skew: -14, rotate: -4, extrude: { color: K, depth: 5 } },
      },
      decor: [{ kind: "burst", text: thEdit.titles.urgentBurst, bg: "#E11D48", color: W }],
    },
  },
  ytbar: {
    position: "lower",
    line1: ls("Kanit", 700, 6.4, W, null, false),
    line2: ls("Kanit", 800, 8.4, K, null, false),
    accent: "#2563EB",
    look: {
      align: "left",
      gap: 0,
      fx: {
        line1: { box: { color: "#E11D48", shape: "rect" } },
        line2: { box: { color: W, shape: "rect", full: true } },
      },
    },
  },
  bignum: {
    line1: ls("Kanit", 800, 7.6, W, [K, 12]),
    line2: ls("Kanit", 700, 6.2, "#FFE14D", [K, 12]),
    accent: "#FFE14D",
    look: {
      arrange: "number",
      align: "left",
      big: { color: "#FFE14D", stroke: { color: K, width: 6 }, extrude: { color: K, depth: 5 } },
    },
  },
  vs: {
    line1: ls("Kanit", 800, 8.4, W, null, false),
    line2: ls("Kanit", 800, 8.4, W, null, false),
    accent: "#FFE14D",
    look: {
      arrange: "vs",
      gap: 0.5,
      fx: {
        line1: { rotate: -3, box: { color: "#2563EB", shape: "round" } },
        line2: { rotate: 3, box: { color: "#E11D48", shape: "round" } },
      },
      vs: { bg: "#FFE14D", color: K },
    },
  },
  list: {
    line1: ls("Kanit", 800, 8.6, "#FFE14D", [K, 12]),
    line2: ls("Prompt", 700, 6, W, [K, 12]),
    accent: "#2563EB",
    look: { arrange: "list", align: "left", gap: 0.2 },
  },
  stack3: {
    line1: ls("Kanit", 800, 9, W),
    line2: ls("Kanit", 800, 9, W),
    accent: "#FFE14D",
    line3On: true,
    hideBase: true,
    layers: [
      L("s3a", "line1", [0.5, 0.58, 0.8, 0.07], {
        font: "Prompt",
        weight: 600,
        size: 5.2,
        strokes: [{ color: K, width: 10 }],
      }),
      L("s3b", "line2", [0.5, 0.645, 0.9, 0.12], {
        size: 12,
        color: "#FFD60A",
        gradient: "#FF9F0A",
        skew: 10,
        strokes: [{ color: K, width: 12 }],
      }),
      L("s3c", "line3", [0.5, 0.715, 0.8, 0.07], {
        font: "Prompt",
        weight: 600,
        size: 5,
        strokes: [{ color: K, width: 10 }],
      }),
    ],
  },
  scriptmix: {
    line1: ls("Kanit", 800, 9, W),
    line2: ls("Kanit", 800, 9, W),
    accent: "#FFE14D",
    hideBase: true,
    layers: [
      L("smA", "line1", [0.5, 0.25, 0.86, 0.1], { size: 10, strokes: [{ color: K, width: 12 }] }),
      L("smB", "line2", [0.5, 0.335, 0.84, 0.1, -5], {
        font: "Sriracha",
        weight: 400,
        size: 11,
        color: "#FFD60A",
        strokes: [{ color: K, width: 10 }],
      }),
    ],
  },
  namebar: {
    line1: ls("Kanit", 800, 9, W),
    line2: ls("Kanit", 800, 9, W),
    accent: "#FFE14D",
    nameTag: true,
    hideBase: true,
    layers: [
      L("nbA", "line1", [0.5, 0.63, 0.9, 0.12], { size: 12.5 }),
      L("nbB", "line2", [0.5, 0.705, 0.86, 0.08], { weight: 500, size: 7, color: "#F2F2F2" }),
      {
        id: "nbBar",
        name: LAYER_NAMES.nbBar,
        kind: "shape",
        shape: "rect",
        fill: "#FFC400",
        place: { x: 0.5, y: 0.765, w: 0.62, h: 0.05, rot: 0 },
      },
      L("nbC", "nameTag", [0.5, 0.765, 0.6, 0.045], {
        font: "Prompt",
        weight: 600,
        size: 3.2,
        color: K,
        shadow: false,
        clipAccent: false,
      }),
    ],
  },
  technews: {
    line1: ls("Kanit", 800, 9, W),
    line2: ls("Kanit", 800, 9, W),
    accent: "#8FD3FF",
    line3On: true,
    hideBase: true,
    layers: [
      {
        id: "tnPanel",
        name: LAYER_NAMES.tnPanel,
        kind: "shape",
        shape: "rect",
        fill: "#3B5BFD",
        gradient: "#2A1B6E",
        opacity: 0.92,
        place: { x: 0.5, y: 0.66, w: 1, h: 0.56, rot: 0 },
      },
      {
        id: "tnTag",
        name: LAYER_NAMES.tnTag,
        kind: "sticker",
        shape: "tag",
        text: "#1",
        bg: W,
        color: "#3B5BFD",
        font: "Kanit",
        place: { x: 0.5, y: 0.47, w: 0.2, h: 0.08, rot: 0 },
      },
      L("tnA", "line1", [0.5, 0.56, 0.88, 0.1], { weight: 700, size: 8.6 }),
      L("tnB", "line2", [0.5, 0.625, 0.88, 0.1], {
        weight: 700,
        size: 8.6,
        emphasisColor: "#8FD3FF",
      }),
      L("tnC", "line3", [0.5, 0.69, 0.84, 0.05], {
        font: "Prompt",
        weight: 500,
        size: 3.8,
        color: "#DCE3FF",
        shadow: false,
      }),
    ],
  },
  scroll: {
    line1: ls("Kanit", 800, 9, W),
    line2: ls("Kanit", 800, 9, W),
    accent: "#FFE14D",
    line3On: true,
    hideBase: true,
    layers: [
      L("scA", "line1", [0.5, 0.25, 0.86, 0.09], {
        size: 8.6,
        color: "#38E1FF",
        strokes: [{ color: K, width: 16 }],
      }),
      {
        id: "scBg",
        name: LAYER_NAMES.scBg,
        kind: "shape",
        shape: "scroll",
        fill: "#F6E3B4",
        gradient: "#E9C987",
        shadow: true,
        place: { x: 0.5, y: 0.325, w: 0.8, h: 0.13, rot: -2 },
      },
      L("scB", "line2", [0.5, 0.325, 0.7, 0.09, -2], {
        size: 7.6,
        color: "#2B1A0E",
        shadow: false,
        emphasisColor: "#C2410C",
      }),
      L("scC", "line3", [0.5, 0.4, 0.86, 0.09], {
        size: 8.6,
        color: "#FF5DA2",
        strokes: [{ color: K, width: 16 }],
      }),
    ],
  },
  collage: {
    line1: ls("Kanit", 800, 9, W),
    line2: ls("Kanit", 800, 9, W),
    accent: "#FFE14D",
    line3On: true,
    hideBase: true,
    layers: [
      {
        id: "coDiv",
        name: LAYER_NAMES.coDiv,
        kind: "shape",
        shape: "rect",
        fill: W,
        opacity: 0.9,
        place: { x: 0.5, y: 0.36, w: 0.012, h: 0.9, rot: 0 },
      },
      L("coL", "line1", [0.27, 0.2, 0.42, 0.07], {
        weight: 700,
        size: 6,
        shadow: false,
        bg: { color: K, shape: "round" },
      }),
      L("coR", "line2", [0.73, 0.2, 0.42, 0.07], {
        weight: 700,
        size: 6,
        shadow: false,
        bg: { color: "#E11D48", shape: "round" },
      }),
      L("coB", "line3", [0.5, 0.7, 0.88, 0.1], {
        size: 9.5,
        color: "#FFD60A",
        strokes: [{ color: K, width: 14 }],
      }),
    ],
  },
};

function clone<T>(value: T): T {
  return structuredClone(value);
}

/** A copy of a catalogue template as it comes, before brand colours. */
function presetTemplate(key: PresetKey): TitleTemplate {
  const def = PRESETS[key];
  const line3Base = def.line3 ?? {
    ...def.line2,
    size: Math.min(5, def.line2.size),
    weight: Math.min(600, def.line2.weight),
  };
  const template: TitleTemplate = {
    enabled: true,
    preset: key,
    position: def.position ?? "top",
    line1: clone(def.line1),
    line2: clone(def.line2),
    line3: { ...clone(line3Base), enabled: def.line3On === true },
    accentColor: def.accent,
    accentUnderline: def.underline === true,
    nameTag: {
      enabled: def.nameTag === true,
      bg: "#FFD400",
      color: K,
      prefix: thEdit.titles.nameTagPrefix,
    },
    badge: {
      enabled: def.badge?.enabled ?? false,
      text: "",
      useLogo: def.badge?.useLogo ?? true,
      bg: K,
      color: W,
    },
    durationSec: 3,
    holdHookScene: false,
    scrim: def.scrim === true,
  };
  if (def.look) template.look = clone(def.look);
  if (def.layers) {
    template.layers = readLayers(def.layers) ?? [];
    template.hideBase = true;
  }
  return template;
}

/** b itself when it reads on near-black, else b mixed 55 % toward white. */
function lighter(b: string): string {
  return contrastRatio(b, K) >= 4.5 ? b : mixColour(b, W, 0.55);
}

/**
 * A catalogue template with the brand applied: a valid brand colour b (and second colour s) go
 * where the template's brand rule puts them.
 */
export function templateFromPreset(key: PresetKey, brand?: string, second?: string): TitleTemplate {
  const t = presetTemplate(PRESET_KEYS.includes(key) ? key : "talk");
  if (!isHexColor(brand) || brand.length !== 7) return t;
  const b = brand.toUpperCase();
  const s = isHexColor(second) && second.length === 7 ? second.toUpperCase() : undefined;
  const fx = (line: "line1" | "line2") =>
    (t.look!.fx ??= {})[line] ?? ((t.look!.fx![line] = {}) as LineFx);
  const layer = (id: string) =>
    t.layers?.find((l) => l.id === id) as Record<string, unknown> | undefined;
  switch (key) {
    case "plain":
      t.accentColor = b;
      break;
    case "triple":
      fx("line2").strokes![0]!.color = b;
      break;
    case "pop3d":
      fx("line1").extrude!.color = b;
      break;
    case "marker":
      fx("line2").box!.color = lighter(b);
      break;
    case "gradient": {
      t.line1.color = b;
      const other = s && s !== b ? s : mixColour(b, W, 0.5);
      t.accentColor = other;
      fx("line1").gradient = other;
      break;
    }
    case "split2": {
      const r = s && s !== b ? s : "#FFE14D";
      fx("line1").box!.color = b;
      fx("line2").box!.color = r;
      t.line1.color = textOn(b);
      t.line2.color = textOn(r);
      t.accentColor = textOn(b) === W ? "#FFE14D" : "#E11D48";
      break;
    }
    case "brandcard": {
      t.look!.panel!.color = b;
      t.line1.color = textOn(b);
      const c = s && contrastRatio(s, b) >= 3 ? s : textOn(b) === W ? "#FFE14D" : K;
      t.line2.color = c;
      t.accentColor = c;
      break;
    }
    case "tiktok":
      t.accentColor = contrastRatio(b, W) >= 3 ? b : "#E11D48";
      break;
    case "sticker":
      fx("line2").box!.color = lighter(b);
      t.line2.color = textOn(lighter(b));
      break;
    case "note": {
      const c = contrastRatio(b, "#FFF3A3") >= 3 ? b : "#E11D48";
      t.line2.color = c;
      t.accentColor = c;
      t.look!.decor![0]!.color = c;
      break;
    }
    case "bubble":
      t.line2.color = contrastRatio(b, W) >= 3 ? b : "#2563EB";
      break;
    case "neon":
      t.line1.stroke = { color: b, width: t.line1.stroke?.width ?? 7 };
      fx("line1").glow = b;
      break;
    case "news":
      t.look!.decor![0]!.bg = b;
      t.look!.decor![0]!.color = textOn(b);
      break;
    case "shock":
      t.line1.stroke = { color: b, width: t.line1.stroke?.width ?? 12 };
      break;
    case "ytbar":
      fx("line1").box!.color = b;
      t.line1.color = textOn(b);
      t.accentColor = contrastRatio(b, W) >= 3 ? b : "#E11D48";
      break;
    case "bignum":
      t.look!.big!.color = lighter(b);
      break;
    case "vs": {
      const r = s && s !== b ? s : b === "#E11D48" ? "#2563EB" : "#E11D48";
      fx("line1").box!.color = b;
      fx("line2").box!.color = r;
      t.line1.color = textOn(b);
      t.line2.color = textOn(r);
      break;
    }
    case "list":
      t.accentColor = b;
      break;
    case "stack3":
      if (layer("s3b")) layer("s3b")!.color = lighter(b);
      break;
    case "scriptmix":
      if (layer("smB")) layer("smB")!.color = lighter(b);
      break;
    case "namebar":
      if (layer("nbBar")) layer("nbBar")!.fill = lighter(b);
      if (layer("nbC")) layer("nbC")!.color = textOn(lighter(b));
      break;
    case "technews":
      if (layer("tnPanel")) layer("tnPanel")!.fill = b;
      if (layer("tnTag")) layer("tnTag")!.color = b;
      break;
    case "collage": {
      const right = layer("coR");
      if (right) right.bg = { color: b, shape: "round" };
      break;
    }
    default:
      break;
  }
  return t;
}

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const clampTo = (v: unknown, lo: number, hi: number, fallback: number) =>
  finite(v) ? Math.min(hi, Math.max(lo, v)) : fallback;
const hex6 = (v: unknown): string | undefined =>
  typeof v === "string" && /^#[0-9a-f]{6}$/i.test(v) ? v.toUpperCase() : undefined;

function readLine(v: unknown, fallback: LineStyle): LineStyle {
  if (!isJsonRecord(v)) return clone(fallback);
  const stroke =
    v.stroke === null
      ? null
      : isJsonRecord(v.stroke) && hex6(v.stroke.color)
        ? { color: hex6(v.stroke.color)!, width: clampTo(v.stroke.width, 0, 30, 10) }
        : fallback.stroke;
  return {
    font: typeof v.font === "string" && v.font.trim() ? v.font.trim() : fallback.font,
    weight: Math.round(clampTo(v.weight, 100, 900, fallback.weight)),
    size: clampTo(v.size, 2, 18, fallback.size),
    color: hex6(v.color) ?? fallback.color,
    stroke,
    shadow: typeof v.shadow === "boolean" ? v.shadow : fallback.shadow,
  };
}

function readFx(v: unknown): LineFx | undefined {
  if (!isJsonRecord(v)) return undefined;
  const fx: LineFx = {};
  if (isJsonRecord(v.box) && hex6(v.box.color)) {
    const shapes: BoxShape[] = ["rect", "round", "pill", "marker", "tape"];
    fx.box = {
      color: hex6(v.box.color)!,
      shape: shapes.includes(v.box.shape as BoxShape) ? (v.box.shape as BoxShape) : "round",
      ...(v.box.full === true ? { full: true } : {}),
      ...(hex6(v.box.border) ? { border: hex6(v.box.border)! } : {}),
    };
  }
  if (finite(v.rotate)) fx.rotate = clampTo(v.rotate, -12, 12, 0);
  if (finite(v.skew)) fx.skew = clampTo(v.skew, -20, 0, 0);
  if (Array.isArray(v.strokes)) {
    fx.strokes = v.strokes
      .filter((s): s is JsonRecord => isJsonRecord(s) && hex6(s.color) !== undefined)
      .slice(0, 3)
      .map((s) => ({ color: hex6(s.color)!, width: clampTo(s.width, 0, 30, 10) }));
  }
  if (isJsonRecord(v.extrude) && hex6(v.extrude.color)) {
    fx.extrude = { color: hex6(v.extrude.color)!, depth: clampTo(v.extrude.depth, 0, 20, 6) };
  }
  if (hex6(v.gradient)) fx.gradient = hex6(v.gradient)!;
  if (hex6(v.glow)) fx.glow = hex6(v.glow)!;
  if (v.outline === true) fx.outline = true;
  if (v.upper === true) fx.upper = true;
  return fx;
}

function readLook(v: unknown): TitleLook | undefined {
  if (!isJsonRecord(v)) return undefined;
  const look: TitleLook = {};
  if (v.align === "center" || v.align === "left") look.align = v.align;
  if (["stack", "number", "vs", "list"].includes(v.arrange as string))
    look.arrange = v.arrange as TitleLook["arrange"];
  if (isJsonRecord(v.fx)) {
    look.fx = {};
    for (const line of ["line1", "line2", "line3"] as const) {
      const fx = readFx(v.fx[line]);
      if (fx) look.fx[line] = fx;
    }
  }
  if (finite(v.gap)) look.gap = clampTo(v.gap, 0, 1, 0.06);
  if (isJsonRecord(v.panel) && hex6(v.panel.color)) {
    look.panel = {
      shape: v.panel.shape === "bubble" || v.panel.shape === "note" ? v.panel.shape : "card",
      color: hex6(v.panel.color)!,
      ...(hex6(v.panel.border) ? { border: hex6(v.panel.border)! } : {}),
      ...(finite(v.panel.rotate) ? { rotate: clampTo(v.panel.rotate, -8, 8, 0) } : {}),
    };
  }
  if (v.accentFx === "box") look.accentFx = "box";
  if (hex6(v.accent2)) look.accent2 = hex6(v.accent2)!;
  if (isJsonRecord(v.big)) {
    look.big = {};
    if (hex6(v.big.color)) look.big.color = hex6(v.big.color)!;
    if (hex6(v.big.gradient)) look.big.gradient = hex6(v.big.gradient)!;
    if (isJsonRecord(v.big.stroke) && hex6(v.big.stroke.color)) {
      look.big.stroke = {
        color: hex6(v.big.stroke.color)!,
        width: clampTo(v.big.stroke.width, 0, 30, 10),
      };
    }
    if (isJsonRecord(v.big.extrude) && hex6(v.big.extrude.color)) {
      look.big.extrude = {
        color: hex6(v.big.extrude.color)!,
        depth: clampTo(v.big.extrude.depth, 0, 20, 6),
      };
    }
  }
  if (isJsonRecord(v.vs))
    look.vs = { ...(hex6(v.vs.bg) ? { bg: hex6(v.vs.bg)! } : {}), color: hex6(v.vs.color) ?? W };
  if (finite(v.dim)) look.dim = clampTo(v.dim, 0, 0.7, 0);
  if (Array.isArray(v.decor)) {
    const kinds: DecorKind[] = ["tag", "burst", "rules", "frame", "scribble", "ring"];
    look.decor = v.decor
      .filter((d): d is JsonRecord => isJsonRecord(d) && kinds.includes(d.kind as DecorKind))
      .slice(0, 6)
      .map((d) => {
        const kind = d.kind as DecorKind;
        const out: Decor = { kind };
        if (kind === "tag" || kind === "burst") {
          const text =
            typeof d.text === "string" && d.text.trim() ? cutToLimit(d.text.trim(), 16) : "";
          out.text =
            text || (kind === "tag" ? thEdit.titles.tagDefault : thEdit.titles.burstDefault);
          out.bg = hex6(d.bg) ?? "#E11D48";
          out.color = hex6(d.color) ?? W;
        } else if (hex6(d.color)) out.color = hex6(d.color)!;
        return out;
      });
  }
  return look;
}

/** A stored title template repaired against its preset; nothing for a value that is not one. */
export function titleTemplate(value: unknown): TitleTemplate | undefined {
  if (!isJsonRecord(value)) return undefined;
  const key = PRESET_KEYS.includes(value.preset as PresetKey)
    ? (value.preset as PresetKey)
    : "talk";
  const base = presetTemplate(key);
  const positions: TitlePosition[] = ["top", "middle", "lower"];
  const t: TitleTemplate = {
    enabled: value.enabled !== false,
    preset: key,
    position: positions.includes(value.position as TitlePosition)
      ? (value.position as TitlePosition)
      : base.position,
    line1: readLine(value.line1, base.line1),
    line2: readLine(value.line2, base.line2),
    line3: {
      ...readLine(value.line3, base.line3),
      enabled: isJsonRecord(value.line3) ? value.line3.enabled === true : base.line3.enabled,
    },
    accentColor: hex6(value.accentColor) ?? base.accentColor,
    accentUnderline:
      typeof value.accentUnderline === "boolean" ? value.accentUnderline : base.accentUnderline,
    nameTag: { ...base.nameTag },
    badge: { ...base.badge },
    durationSec: clampTo(value.durationSec, 1, 10, 3),
    holdHookScene: value.holdHookScene === true,
    scrim: typeof value.scrim === "boolean" ? value.scrim : base.scrim,
  };
  if (isJsonRecord(value.nameTag)) {
    const n = value.nameTag;
    t.nameTag = {
      enabled: n.enabled === true,
      bg: hex6(n.bg) ?? base.nameTag.bg,
      color: hex6(n.color) ?? base.nameTag.color,
      prefix: typeof n.prefix === "string" ? cutToLimit(n.prefix, 20) : base.nameTag.prefix,
    };
  }
  if (isJsonRecord(value.badge)) {
    const g = value.badge;
    t.badge = {
      enabled: g.enabled === true,
      text: typeof g.text === "string" ? cutToLimit(g.text, 30) : "",
      useLogo: typeof g.useLogo === "boolean" ? g.useLogo : base.badge.useLogo,
      bg: hex6(g.bg) ?? base.badge.bg,
      color: hex6(g.color) ?? base.badge.color,
    };
  }
  const look = "look" in value ? readLook(value.look) : base.look;
  if (look) t.look = look;
  const layers = "layers" in value ? readLayers(value.layers) : base.layers;
  if (layers && layers.length) {
    t.layers = layers;
    if (value.hideBase === true || ("hideBase" in value ? false : base.hideBase)) t.hideBase = true;
  }
  return t;
}

export interface TitleLines {
  line1: string;
  line2: string;
  line3?: string;
  nameTag?: string;
  accent: string[];
}

/**
 * A hook text split in two: after a "," "!" "?" "—" "–" or ":" followed by a blank (past the
 * second character, before the last three), else at the blank nearest 45 % of the length; a text
 * without blanks stays one line.
 */
export function splitHookText(text: string): [string, string] {
  const clean = text.replace(/\s+/g, " ").trim();
  if (!clean.includes(" ")) return [clean, ""];
  const mark = /[,!?—–:] /g;
  for (let m = mark.exec(clean); m; m = mark.exec(clean)) {
    if (m.index >= 2 && m.index < clean.length - 3) {
      return [clean.slice(0, m.index + 1).trim(), clean.slice(m.index + 1).trim()];
    }
  }
  const target = clean.length * 0.45;
  let best = -1;
  for (let i = clean.indexOf(" "); i >= 0; i = clean.indexOf(" ", i + 1)) {
    if (best < 0 || Math.abs(i - target) < Math.abs(best - target)) best = i;
  }
  return [clean.slice(0, best).trim(), clean.slice(best + 1).trim()];
}

/** The clip's title lines, or its hook text (or the fallback) split into two. */
export function titleLines(
  clip: {
    cover?: {
      line1?: string;
      line2?: string;
      line3?: string;
      nameTag?: string;
      accent?: string | string[];
    };
    hookText?: string;
  },
  fallback = "",
): TitleLines {
  const cover = clip.cover;
  const accent = (
    Array.isArray(cover?.accent)
      ? cover.accent
      : typeof cover?.accent === "string"
        ? cover.accent.split(/[,\n]/)
        : []
  )
    .map((a) => a.trim())
    .filter(Boolean);
  if (cover && ((cover.line1 ?? "").trim() || (cover.line2 ?? "").trim())) {
    const out: TitleLines = { line1: cover.line1 ?? "", line2: cover.line2 ?? "", accent };
    if (cover.line3) out.line3 = cover.line3;
    if (cover.nameTag) out.nameTag = cover.nameTag;
    return out;
  }
  const [line1, line2] = splitHookText(clip.hookText?.trim() ? clip.hookText : fallback);
  return { line1, line2, accent };
}

/** The filled lines joined by a blank. */
export function titleText(lines: TitleLines): string {
  return [lines.line1, lines.line2, lines.line3 ?? ""]
    .map((l) => l.trim())
    .filter(Boolean)
    .join(" ");
}

/** How long the title shows: its duration, the hook scene when it holds it, never past the clip. */
export function titleDuration(
  template: TitleTemplate,
  hookSceneSec: number,
  clipSec: number,
): number {
  const held = template.holdHookScene
    ? Math.max(template.durationSec, hookSceneSec)
    : template.durationSec;
  return Math.max(0, Math.min(held, clipSec));
}

export type CoverSizeId = "9x16" | "grid" | "16x9" | "4x5" | "1x1";

export interface CoverSize {
  id: CoverSizeId;
  label: string;
  width: number;
  height: number;
  maxBytes?: number;
}

export const COVER_SIZES: readonly CoverSize[] = [
  { id: "9x16", label: "TikTok / Reels / Shorts 9:16", width: 1080, height: 1920 },
  { id: "grid", label: thEdit.titles.sizes.grid, width: 1080, height: 1440 },
  { id: "16x9", label: "YouTube 16:9 (≤ 2 MB)", width: 1280, height: 720, maxBytes: 2_000_000 },
  { id: "4x5", label: "Facebook / IG feed 4:5", width: 1080, height: 1350 },
  { id: "1x1", label: thEdit.titles.sizes.square, width: 1080, height: 1080 },
];

/** The cover size of a clip ratio. */
export function coverSizeOfRatio(ratio: string): CoverSize {
  const id: CoverSizeId =
    ratio === "16:9" ? "16x9" : ratio === "4:5" ? "4x5" : ratio === "1:1" ? "1x1" : "9x16";
  return COVER_SIZES.find((s) => s.id === id)!;
}

/** The cover size whose aspect is nearest a frame's (the profile grid aside). */
export function coverSizeOfFrame(frame: { width: number; height: number }): CoverSize {
  const aspect = frame.width / frame.height;
  return COVER_SIZES.filter((s) => s.id !== "grid").reduce((best, s) =>
    Math.abs(s.width / s.height - aspect) < Math.abs(best.width / best.height - aspect) ? s : best,
  );
}

/** The distinct {font, weight} pairs a template draws with. */
export function titleFonts(template: TitleTemplate): { font: string; weight: number }[] {
  const pairs = [
    template.line1,
    template.line2,
    ...(template.line3.enabled ? [template.line3] : []),
  ].map((l) => ({
    font: l.font,
    weight: l.weight,
  }));
  if (template.nameTag.enabled) pairs.push({ font: template.line2.font, weight: 700 });
  for (const layer of template.layers ?? []) {
    if (layer.kind === "text") pairs.push({ font: layer.font, weight: layer.weight });
    if (layer.kind === "sticker") pairs.push({ font: layer.font, weight: 800 });
  }
  const seen = new Set<string>();
  return pairs.filter((p) => {
    const key = `${p.font}|${p.weight}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}
