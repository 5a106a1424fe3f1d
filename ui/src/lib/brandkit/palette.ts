// The palette a reading proposes: colour codes written in the text come first and are trusted
// most; the colours seen in logos, pages and pictures add weight by how much of them they cover.
import type { BrandColorRole } from "./kit";
import { deltaE, hexLab, isGreyish, type ColorCluster, type Lab } from "./color";
import type { TextColor } from "./textColors";
import { thBrand } from "../../i18n/thBrand";
import { cutToLimit } from "../thai/graphemes";

export type ColorSourceKind = "logo" | "brandbook" | "page" | "reference" | "mascot";

export interface ColorSource {
  kind: ColorSourceKind;
  label: string;
  clusters: ColorCluster[];
}

export interface ProposedColor {
  hex: string;
  role: BrandColorRole;
  name?: string;
  /** 0 to 1, two decimals. */
  confidence: number;
  evidence: string[];
  fromText: boolean;
}

const SOURCE_WEIGHT: Record<ColorSourceKind, number> = {
  logo: 3,
  brandbook: 1,
  page: 1,
  reference: 0.5,
  mascot: 0,
};

interface Candidate {
  hex: string;
  lab: Lab;
  role?: BrandColorRole;
  name?: string;
  fromText: boolean;
  score: number;
  kinds: Set<ColorSourceKind>;
  evidence: string[];
}

const round2 = (n: number) => Math.round(n * 100) / 100;
const sharePct = (share: number) => Math.round(share * 1000) / 10;

export function proposePalette(
  text: readonly TextColor[],
  sources: readonly ColorSource[],
): ProposedColor[] {
  const candidates: Candidate[] = [];
  const near = (lab: Lab) => {
    let best: Candidate | undefined;
    let bestD = 10;
    for (const c of candidates) {
      const d = deltaE(c.lab, lab);
      if (d < bestD) {
        bestD = d;
        best = c;
      }
    }
    return best;
  };

  for (const color of text) {
    const lab = hexLab(color.hex);
    if (!lab) continue;
    const known = near(lab);
    if (known?.fromText) {
      known.role ??= color.role;
      known.name ??= color.name;
      continue;
    }
    candidates.push({
      hex: color.hex,
      lab,
      ...(color.role ? { role: color.role } : {}),
      ...(color.name ? { name: color.name } : {}),
      fromText: true,
      score: 0,
      kinds: new Set(),
      evidence: [thBrand.palette.textEvidence(cutToLimit(color.line, 60))],
    });
  }
  const textCount = candidates.length;

  for (const source of sources) {
    const weight = SOURCE_WEIGHT[source.kind];
    if (weight <= 0) continue;
    const floor = source.kind === "page" ? 0.006 : 0.02;
    for (const cluster of source.clusters) {
      if (cluster.share < floor) continue;
      let candidate = near(cluster.lab);
      if (!candidate) {
        candidate = {
          hex: cluster.hex,
          lab: cluster.lab,
          fromText: false,
          score: 0,
          kinds: new Set(),
          evidence: [],
        };
        candidates.push(candidate);
      }
      candidate.score += weight * cluster.share;
      candidate.kinds.add(source.kind);
      candidate.evidence.push(thBrand.palette.imageEvidence(source.label, sharePct(cluster.share)));
    }
  }

  const neutral = (c: Candidate) => c.role === "neutral" || (!c.role && isGreyish(c.lab));
  const confidence = (c: Candidate) => {
    if (c.fromText) return c.kinds.size > 0 ? 0.98 : 0.9;
    const base = Math.min(
      0.8,
      0.25 + 0.5 * Math.min(1, Math.sqrt(c.score / 0.6)) + (c.kinds.size > 1 ? 0.05 : 0),
    );
    return textCount >= 2 ? base * 0.75 : base;
  };
  const byScore = (a: Candidate, b: Candidate) => b.score - a.score;

  const coloured = [
    ...candidates.filter((c) => c.fromText && !neutral(c)),
    ...candidates.filter((c) => !c.fromText && !neutral(c)).sort(byScore),
  ].slice(0, 6);
  const taken = new Set<BrandColorRole>();
  for (const c of coloured) if (c.role) taken.add(c.role);
  const out: ProposedColor[] = coloured.map((c) => {
    let role = c.role;
    if (!role) {
      role = (["primary", "secondary", "accent"] as const).find((r) => !taken.has(r)) ?? "accent";
      taken.add(role);
    }
    return proposed(c, role, confidence(c));
  });

  const chosen: Candidate[] = candidates.filter((c) => c.fromText && neutral(c)).slice(0, 3);
  if (chosen.length < 2) {
    const pictures = candidates.filter((c) => !c.fromText && neutral(c));
    const darkest = [...pictures].sort((a, b) => a.lab.L - b.lab.L)[0];
    const lightest = [...pictures].sort((a, b) => b.lab.L - a.lab.L)[0];
    const strongest = [...pictures].sort(byScore)[0];
    for (const c of [darkest, lightest, strongest]) {
      if (!c || chosen.length >= 3) continue;
      if (chosen.some((k) => k === c || deltaE(k.lab, c.lab) < 10)) continue;
      chosen.push(c);
    }
  }
  for (const c of chosen) {
    const conf = c.fromText ? confidence(c) : Math.min(0.55, confidence(c));
    out.push(proposed(c, "neutral", conf));
  }
  return out;
}

function proposed(c: Candidate, role: BrandColorRole, confidence: number): ProposedColor {
  return {
    hex: c.hex,
    role,
    ...(c.name ? { name: c.name } : {}),
    confidence: round2(confidence),
    evidence: [...c.evidence],
    fromText: c.fromText,
  };
}
