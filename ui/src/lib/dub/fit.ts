// Fitting each dubbed line into its slot: played as it is, let run into the silence after it,
// sped up a little, or as a last resort sped up more and cut at the next line.
import { thDub } from "../../i18n/thDub";
import type { PLACEMENT_KINDS } from "../project/records";

export interface DubPieceInput {
  id: string;
  /** The segment's output seconds. */
  start: number;
  end: number;
  /** The measured length of its audio. */
  length: number;
}

export type PlacementKind = (typeof PLACEMENT_KINDS)[number];

export interface DubPlacement {
  id: string;
  at: number;
  tempo: number;
  length: number;
  maxDur?: number;
  /** Seconds past the segment's end. */
  slip: number;
  kind: PlacementKind;
}

export interface FitOptions {
  maxTempo: number;
  hardMaxTempo: number;
  smallSlipSec: number;
  gapSec: number;
}

export const FIT_DEFAULTS: FitOptions = {
  maxTempo: 1.25,
  hardMaxTempo: 1.6,
  smallSlipSec: 0.35,
  gapSec: 0.08,
};

const up3 = (n: number) => Math.ceil(n * 1000 - 1e-6) / 1000;
const r3 = (n: number) => Math.round(n * 1000) / 1000;

/** Each line's start, tempo and length within the clip of `totalSec` seconds. */
export function fitDubLines(
  pieces: readonly DubPieceInput[],
  totalSec: number,
  options: Partial<FitOptions> = {},
): DubPlacement[] {
  const o = { ...FIT_DEFAULTS, ...options };
  const sorted = [...pieces].sort((a, b) => a.start - b.start);
  return sorted.map((piece, i) => {
    const next = sorted[i + 1];
    const room = Math.max(
      0.05,
      (next ? next.start : totalSec) - piece.start - (next ? o.gapSec : 0),
    );
    const slot = Math.max(0.05, Math.min(piece.end - piece.start, room));
    const u = piece.length;
    const slipRoom = Math.min(room, slot + o.smallSlipSec);
    let kind: PlacementKind;
    let tempo = 1;
    if (u <= slot) kind = "fit";
    else if (u <= slipRoom) kind = "slip";
    else if (u / slipRoom <= o.maxTempo) {
      kind = "tempo";
      tempo = up3(u / slipRoom);
    } else if (u / o.maxTempo <= room) {
      kind = "tempo-slip";
      tempo = o.maxTempo;
    } else if (u / room <= o.hardMaxTempo) {
      kind = "fast";
      tempo = up3(u / room);
    } else {
      kind = "cut";
      tempo = o.hardMaxTempo;
    }
    const placement: DubPlacement = {
      id: piece.id,
      at: r3(piece.start),
      tempo,
      length: kind === "cut" ? r3(room) : Math.min(r3(room), up3(u / tempo)),
      slip: 0,
      kind,
    };
    if (kind === "cut") placement.maxDur = r3(room);
    placement.slip = r3(Math.max(0, placement.at + placement.length - piece.end));
    return placement;
  });
}

/** The Thai notes of a fit: lines sped up, slipped, much faster, or cut. */
export function dubNotes(placements: readonly DubPlacement[]): string[] {
  const count = (...kinds: PlacementKind[]) =>
    placements.filter((p) => kinds.includes(p.kind)).length;
  const N = thDub.dub.notes;
  const notes: string[] = [];
  const tempo = count("tempo", "tempo-slip", "fast");
  const slip = count("slip", "tempo-slip");
  const fast = count("fast");
  const cut = count("cut");
  if (tempo > 0) notes.push(N.tempo(tempo));
  if (slip > 0) notes.push(N.slip(slip));
  if (fast > 0) notes.push(N.fast(fast));
  if (cut > 0) notes.push(N.cut(cut));
  return notes;
}
