// The preview's colour layer: the clip's colour settings as SVG filter steps that follow the
// render's colour chain (equaliser, warmth, film curve, look, sharpening), plus the vignette and
// grain overlays. The looks are rendered as 3D tables by the engine; the page previews each one
// by its curves along the grey axis (where the render's skin weighting is nil) and its overall
// saturation, which is close enough to judge a look before rendering.

export const LOOK_IDS = [
  "glow",
  "peach",
  "teal_orange",
  "vhs",
  "night",
  "moody",
  "golden",
  "airy",
] as const;
export type LookId = (typeof LOOK_IDS)[number];

/** The clip's colour settings as the page stores them (every field optional). */
export interface ClipColor {
  brightness?: number;
  contrast?: number;
  saturation?: number;
  temperature?: number;
  sharpness?: number;
  film?: boolean;
  look?: string;
  strength?: number;
  vignette?: boolean;
  grain?: boolean;
}

export type FilterStep =
  | { kind: "matrix"; values: number[] }
  | { kind: "table"; r: number[]; g: number[]; b: number[] }
  | { kind: "convolve"; kernel: number[] };

export interface ColorLayer {
  steps: FilterStep[];
  vignette: boolean;
  grain: boolean;
}

export const VIGNETTE_GRADIENT =
  "radial-gradient(ellipse at center, transparent 55%, rgba(0,0,0,.42) 100%)";
export const GRAIN_OPACITY = 0.12;

// The render's film curve: 0/0.06 0.25/0.24 0.5/0.5 0.75/0.77 1/0.94.
const FILM_TABLE = [0.06, 0.24, 0.5, 0.77, 0.94];
const LR = 0.2126;
const LG = 0.7152;
const LB = 0.0722;
const SAMPLES = 17;

type Rgb = [number, number, number];

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));
const r4 = (x: number) => Math.round(x * 10_000) / 10_000;
const num = (v: unknown, fallback = 0) =>
  typeof v === "number" && Number.isFinite(v) ? v : fallback;
const luma = ([r, g, b]: Rgb) => LR * r + LG * g + LB * b;
const smooth = (x: number) => {
  const t = clamp(x, 0, 1);
  return t * t * (3 - 2 * t);
};
const P = (v: number) => v * v * (3 - 2 * v) - v;
const map = (c: Rgb, f: (v: number, i: number) => number): Rgb => [
  f(c[0], 0),
  f(c[1], 1),
  f(c[2], 2),
];
const addP = (c: Rgb, k: number): Rgb => map(c, (v) => v + k * P(v));
const lumaPow = (c: Rgb, p: number): Rgb => {
  const y = luma(c);
  return y <= 0.000001 ? c : map(c, (v) => (v * y ** p) / y);
};
const tone = (c: Rgb, s: Rgb, h: Rgb, w: number): Rgb => {
  const y = luma(c);
  const ws = (1 - smooth(y / 0.55)) * w;
  const wh = smooth((y - 0.4) / 0.6) * w;
  return map(c, (v, i) => v + s[i]! * ws + h[i]! * wh);
};
const roll = (c: Rgb, knee: number): Rgb =>
  map(c, (v) =>
    v <= knee
      ? v
      : knee + ((1 - knee) * (1 - Math.exp((-1.6 * (v - knee)) / (1 - knee)))) / 0.7981034820053446,
  );

/** Each look along the grey axis (skin weight 0), and its saturation factor there. */
const LOOK_CURVES: Record<LookId, { curve(c: Rgb): Rgb; saturation: number }> = {
  glow: {
    curve: (c) => roll(addP(lumaPow(c, 0.8771929824561404), -0.06), 0.82),
    saturation: 1.04,
  },
  peach: {
    curve: (c) => {
      const q = map(c, (v) => 0.965 * v + 0.035);
      const toned = tone(addP(q, -0.08), [0.012, -0.004, 0.006], [0.045, 0.018, -0.02], 1);
      return roll(lumaPow(toned, 0.9615384615384615), 0.85);
    },
    saturation: 0.94,
  },
  teal_orange: {
    curve: (c) => {
      const [r2, g2, b2] = tone(addP(c, 0.18), [-0.09, 0.025, 0.085], [0.06, 0.015, -0.06], 1);
      const y0 = luma(c);
      const m = (1 - smooth((y0 - 0.6) / 0.3)) * smooth((y0 - 0.1) / 0.3);
      return [r2 - 0.035 * m, g2 + 0.008 * m, b2 + 0.03 * m];
    },
    saturation: 1.06,
  },
  vhs: {
    curve: (c) =>
      map(
        tone(addP(c, 0.12), [-0.012, 0.02, 0.012], [0.035, 0.015, -0.03], 1),
        (v) => 0.85 * v + 0.07,
      ),
    saturation: 0.74,
  },
  night: {
    curve: (c) => {
      const g = 1 + 0.55 * (1 - smooth((luma(c) - 0.05) / 0.55));
      return tone(roll(lumaPow(c, 1 / g), 0.78), [-0.015, 0, 0.035], [0, 0, 0], 1);
    },
    // The render's saturation falls with the shadows' lift; mid grey's factor stands for it.
    saturation: 0.94 / (1 + 0.6 * 0.55 * (1 - smooth(0.45 / 0.55))),
  },
  moody: {
    curve: (c) =>
      map(
        tone(
          addP(lumaPow(c, 1.1627906976744187), 0.24),
          [-0.03, 0.012, 0.028],
          [0.02, 0.01, -0.01],
          1,
        ),
        (v) => 0.925 * v + 0.035,
      ),
    saturation: 0.62,
  },
  golden: {
    curve: (c) => tone(addP(c, 0.06), [0.012, 0.004, -0.012], [0.06, 0.03, -0.055], 1),
    saturation: 1.08,
  },
  airy: {
    curve: (c) => {
      const c1 = lumaPow(c, 0.8695652173913044);
      const c2 = map(addP(c1, -0.14), (v) => 0.97 * v + 0.03);
      return tone(c2, [-0.01, 0.006, 0.022], [-0.004, 0.002, 0.01], 1);
    },
    saturation: 0.84,
  },
};

export interface LookTable {
  r: number[];
  g: number[];
  b: number[];
  saturation: number;
}

function lookTable(id: LookId): LookTable {
  const { curve, saturation } = LOOK_CURVES[id];
  const r: number[] = [];
  const g: number[] = [];
  const b: number[] = [];
  for (let i = 0; i < SAMPLES; i++) {
    const v = i / (SAMPLES - 1);
    const out = curve([v, v, v]).map((x) => (Number.isFinite(x) ? clamp(x, 0, 1) : 0));
    r.push(r4(out[0]!));
    g.push(r4(out[1]!));
    b.push(r4(out[2]!));
  }
  return { r, g, b, saturation };
}

/** The look tables the preview uses, one per built-in look. */
export const LOOK_TABLES: Readonly<Record<LookId, LookTable>> = Object.fromEntries(
  LOOK_IDS.map((id) => [id, lookTable(id)]),
) as Record<LookId, LookTable>;

/**
 * An imported look as the back end previews it: three 17-point channel curves and a colour matrix
 * in feColorMatrix order, keyed by the clip's look value ("lut:" and the look's id).
 */
export interface ImportedLookTable {
  table: readonly (readonly number[])[];
  matrix: readonly number[];
}

export type LookTables = Readonly<Record<string, ImportedLookTable | undefined>>;

const IDENTITY = [1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0];

const usableLook = (look: ImportedLookTable | undefined): look is ImportedLookTable =>
  !!look &&
  look.table.length === 3 &&
  look.table.every((c) => c.length >= 2 && c.every(Number.isFinite)) &&
  look.matrix.length === 20 &&
  look.matrix.every(Number.isFinite);

/** A saturation matrix (Rec. 709 weights) as feColorMatrix values. */
function saturationMatrix(s: number): number[] {
  const a = 1 - s;
  return [
    LR * a + s, LG * a, LB * a, 0, 0,
    LR * a, LG * a + s, LB * a, 0, 0,
    LR * a, LG * a, LB * a + s, 0, 0,
    0, 0, 0, 1, 0,
  ]; // prettier-ignore
}

/**
 * The filter steps and overlays of the clip's colour; null when nothing applies (the layer then
 * adds nothing). The render's numbers: brightness ±0.15, contrast 1 ± 0.4 around mid grey,
 * saturation 1 + s, warmth ±12 % on red and blue, sharpening up to 1.2.
 */
export function colorLayer(
  color: ClipColor | null | undefined,
  looks: LookTables = {},
): ColorLayer | null {
  if (!color || typeof color !== "object") return null;
  const steps: FilterStep[] = [];
  const b = r4((clamp(num(color.brightness), -100, 100) / 100) * 0.15);
  const c = r4(1 + (clamp(num(color.contrast), -100, 100) / 100) * 0.4);
  const s = r4(Math.max(0, 1 + clamp(num(color.saturation), -100, 100) / 100));
  if (b !== 0 || c !== 1 || s !== 1) {
    const sat = saturationMatrix(s);
    const offset = r4(0.5 - 0.5 * c + b);
    steps.push({
      kind: "matrix",
      values: sat.map((v, i) => (i % 5 === 4 ? (i < 15 ? offset : v) : i < 15 ? r4(v * c) : v)),
    });
  }
  const f = (clamp(num(color.temperature), -100, 100) / 100) * 0.12;
  if (f !== 0) {
    steps.push({
      kind: "matrix",
      values: [r4(1 + f), 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, r4(1 - f), 0, 0, 0, 0, 0, 1, 0],
    });
  }
  if (color.film === true)
    steps.push({ kind: "table", r: FILM_TABLE, g: FILM_TABLE, b: FILM_TABLE });
  const look = LOOK_IDS.find((id) => id === color.look);
  const k = clamp(num(color.strength, 100), 0, 100) / 100;
  const imported = typeof color.look === "string" ? looks[color.look] : undefined;
  if (!look && usableLook(imported) && k > 0) {
    const blend = (values: readonly number[]) =>
      values.map((v, i) => r4((1 - k) * (i / (values.length - 1)) + k * clamp(v, 0, 1)));
    const [r, g, b] = imported.table.map(blend) as [number[], number[], number[]];
    steps.push({ kind: "table", r, g, b });
    steps.push({
      kind: "matrix",
      values: imported.matrix.map((v, i) => r4((1 - k) * IDENTITY[i]! + k * v)),
    });
  }
  if (look && k > 0) {
    const table = LOOK_TABLES[look];
    const blend = (values: number[]) =>
      values.map((v, i) => r4((1 - k) * (i / (SAMPLES - 1)) + k * v));
    steps.push({ kind: "table", r: blend(table.r), g: blend(table.g), b: blend(table.b) });
    const m = r4(1 + (table.saturation - 1) * k);
    if (m !== 1) steps.push({ kind: "matrix", values: saturationMatrix(m).map(r4) });
  }
  const a = r4((clamp(num(color.sharpness), 0, 100) / 100) * 1.2);
  if (a > 0) {
    const n = r4(-a / 4);
    steps.push({ kind: "convolve", kernel: [0, n, 0, n, r4(1 + a), n, 0, n, 0] });
  }
  const vignette = color.vignette === true;
  const grain = color.grain === true;
  if (steps.length === 0 && !vignette && !grain) return null;
  return { steps, vignette, grain };
}
