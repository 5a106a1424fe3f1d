// Colour arithmetic of the brand kit: hex codes, CIE Lab (D65) and the distances between colours,
// the most seen colours of a picture (weighted k-means over fixed bins) and its transparency.
import { toHex, type Rgb } from "../style/colors";
import { normalizeHex } from "./kit";

export type { Rgb };

export interface Lab {
  L: number;
  a: number;
  b: number;
}

/** One colour of a picture: its hex, Lab and share of the counted pixels. */
export interface ColorCluster {
  hex: string;
  lab: Lab;
  share: number;
}

/** "#RRGGBB" from 3 or 6 hex digits with or without "#", or undefined. */
export function parseHex(value: unknown): Rgb | undefined {
  const hex = normalizeHex(value);
  if (hex === "") return undefined;
  return {
    r: parseInt(hex.slice(1, 3), 16),
    g: parseInt(hex.slice(3, 5), 16),
    b: parseInt(hex.slice(5, 7), 16),
  };
}

/** "#RRGGBB" of a colour, each channel rounded and held to 0…255. */
export const rgbHex = toHex;

const companded = (channel: number) => {
  const c = channel / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};

const EPSILON = 216 / 24389;
const KAPPA = 24389 / 27;
const f = (t: number) => (t > EPSILON ? Math.cbrt(t) : (KAPPA * t + 16) / 116);

export function rgbLab({ r, g, b }: Rgb): Lab {
  const R = companded(r);
  const G = companded(g);
  const B = companded(b);
  const X = (0.4124564 * R + 0.3575761 * G + 0.1804375 * B) / 0.95047;
  const Y = 0.2126729 * R + 0.7151522 * G + 0.072175 * B;
  const Z = (0.0193339 * R + 0.119192 * G + 0.9503041 * B) / 1.08883;
  const fx = f(X);
  const fy = f(Y);
  const fz = f(Z);
  return { L: 116 * fy - 16, a: 500 * (fx - fy), b: 200 * (fy - fz) };
}

/** The Lab of a hex colour; undefined for text that is not one. */
export function hexLab(hex: string): Lab | undefined {
  const rgb = parseHex(hex);
  return rgb ? rgbLab(rgb) : undefined;
}

export function deltaE(x: Lab, y: Lab): number {
  return Math.hypot(x.L - y.L, x.a - y.a, x.b - y.b);
}

/** ΔE between two hex colours; Infinity when either cannot be read. */
export function hexDeltaE(x: string, y: string): number {
  const a = hexLab(x);
  const b = hexLab(y);
  return a && b ? deltaE(a, b) : Infinity;
}

export const chroma = (lab: Lab) => Math.hypot(lab.a, lab.b);
export const isGreyish = (lab: Lab) => chroma(lab) < 12;
export const isBlackOrWhite = (lab: Lab) => chroma(lab) < 6 && (lab.L > 95 || lab.L < 8);

export function hexIsBlackOrWhite(hex: string): boolean {
  const lab = hexLab(hex);
  return lab !== undefined && isBlackOrWhite(lab);
}

/** CMYK percentages as RGB. */
export function cmykRgb(c: number, m: number, y: number, k: number): Rgb {
  const of = (v: number) => 255 * (1 - v / 100) * (1 - k / 100);
  return { r: Math.round(of(c)), g: Math.round(of(m)), b: Math.round(of(y)) };
}

/** The colour of `colors` closest to `hex` (smallest ΔE), with that distance. */
export function nearestColor<T extends { hex: string }>(
  hex: string,
  colors: readonly T[],
): { color: T; distance: number } | undefined {
  const lab = hexLab(hex);
  if (!lab) return undefined;
  let best: { color: T; distance: number } | undefined;
  for (const color of colors) {
    const other = hexLab(color.hex);
    if (!other) continue;
    const distance = deltaE(lab, other);
    if (!best || distance < best.distance) best = { color, distance };
  }
  return best;
}

export interface ImageColorOptions {
  k?: number;
  minAlpha?: number;
  mergeDistance?: number;
  iterations?: number;
}

interface Bin {
  r: number;
  g: number;
  b: number;
  weight: number;
  lab: Lab;
}

/**
 * The most seen colours of RGBA pixels. Pixels fall into 32,768 bins (5 bits a channel) holding
 * their mean colour, so the work does not grow with the picture; the bins are then clustered by
 * weight in Lab and clusters closer than the merge distance are joined.
 */
export function imageColors(
  pixels: ArrayLike<number>,
  options: ImageColorOptions = {},
): ColorCluster[] {
  const k = options.k ?? 8;
  const minAlpha = options.minAlpha ?? 128;
  const mergeDistance = options.mergeDistance ?? 10;
  const iterations = options.iterations ?? 14;
  const sums = new Map<number, { r: number; g: number; b: number; n: number }>();
  let counted = 0;
  for (let i = 0; i + 3 < pixels.length; i += 4) {
    if (pixels[i + 3]! < minAlpha) continue;
    const r = pixels[i]!;
    const g = pixels[i + 1]!;
    const b = pixels[i + 2]!;
    const key = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    const sum = sums.get(key);
    if (sum) {
      sum.r += r;
      sum.g += g;
      sum.b += b;
      sum.n += 1;
    } else sums.set(key, { r, g, b, n: 1 });
    counted += 1;
  }
  if (counted === 0) return [];
  const bins: Bin[] = [...sums.entries()]
    .sort((x, y) => x[0] - y[0])
    .map(([, s]) => {
      const rgb = { r: s.r / s.n, g: s.g / s.n, b: s.b / s.n };
      return { ...rgb, weight: s.n, lab: rgbLab(rgb) };
    });

  // Seeding: the heaviest bin, then each time the bin that the chosen centres explain worst.
  const centres: Lab[] = [];
  let heaviest = bins[0]!;
  for (const bin of bins) if (bin.weight > heaviest.weight) heaviest = bin;
  centres.push(heaviest.lab);
  const wanted = Math.min(k, bins.length);
  while (centres.length < wanted) {
    let best: Bin | undefined;
    let bestScore = 0;
    for (const bin of bins) {
      let nearest = Infinity;
      for (const c of centres) nearest = Math.min(nearest, deltaE(bin.lab, c) ** 2);
      const score = nearest * bin.weight;
      if (score > bestScore) {
        bestScore = score;
        best = bin;
      }
    }
    if (!best) break;
    centres.push(best.lab);
  }

  const assignment = new Array<number>(bins.length).fill(-1);
  for (let round = 0; round < iterations; round++) {
    let changed = false;
    bins.forEach((bin, i) => {
      let at = 0;
      let nearest = Infinity;
      centres.forEach((c, j) => {
        const d = deltaE(bin.lab, c);
        if (d < nearest) {
          nearest = d;
          at = j;
        }
      });
      if (assignment[i] !== at) {
        assignment[i] = at;
        changed = true;
      }
    });
    if (!changed && round > 0) break;
    centres.forEach((_, j) => {
      let w = 0;
      let L = 0;
      let a = 0;
      let b = 0;
      bins.forEach((bin, i) => {
        if (assignment[i] !== j) return;
        w += bin.weight;
        L += bin.lab.L * bin.weight;
        a += bin.lab.a * bin.weight;
        b += bin.lab.b * bin.weight;
      });
      if (w > 0) centres[j] = { L: L / w, a: a / w, b: b / w };
    });
  }

  interface Cluster {
    r: number;
    g: number;
    b: number;
    weight: number;
    lab: Lab;
  }
  let clusters: Cluster[] = centres
    .map((_, j) => {
      let w = 0;
      let r = 0;
      let g = 0;
      let b = 0;
      bins.forEach((bin, i) => {
        if (assignment[i] !== j) return;
        w += bin.weight;
        r += bin.r * bin.weight;
        g += bin.g * bin.weight;
        b += bin.b * bin.weight;
      });
      if (w === 0) return undefined;
      const rgb = { r: r / w, g: g / w, b: b / w };
      return { ...rgb, weight: w, lab: rgbLab(rgb) };
    })
    .filter((c): c is Cluster => c !== undefined);

  // Join the closest pair below the merge distance until no pair is that close.
  for (;;) {
    let pair: [number, number] | undefined;
    let closest = mergeDistance;
    for (let i = 0; i < clusters.length; i++) {
      for (let j = i + 1; j < clusters.length; j++) {
        const d = deltaE(clusters[i]!.lab, clusters[j]!.lab);
        if (d < closest) {
          closest = d;
          pair = [i, j];
        }
      }
    }
    if (!pair) break;
    const x = clusters[pair[0]]!;
    const y = clusters[pair[1]]!;
    const w = x.weight + y.weight;
    const rgb = {
      r: (x.r * x.weight + y.r * y.weight) / w,
      g: (x.g * x.weight + y.g * y.weight) / w,
      b: (x.b * x.weight + y.b * y.weight) / w,
    };
    const joined = { ...rgb, weight: w, lab: rgbLab(rgb) };
    clusters = clusters.filter((_, i) => i !== pair[0] && i !== pair[1]);
    clusters.push(joined);
  }

  return clusters
    .map((c) => {
      const hex = rgbHex(c);
      return { hex, lab: hexLab(hex)!, share: c.weight / counted };
    })
    .sort((x, y) => y.share - x.share || (x.hex < y.hex ? -1 : x.hex > y.hex ? 1 : 0));
}

/** The share of pixels that are (nearly) see-through: alpha below 16. */
export function transparentShare(pixels: ArrayLike<number>): number {
  let total = 0;
  let clear = 0;
  for (let i = 3; i < pixels.length; i += 4) {
    total += 1;
    if (pixels[i]! < 16) clear += 1;
  }
  return total === 0 ? 0 : clear / total;
}
