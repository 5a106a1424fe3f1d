// Which weights a font offers and the weight a newly chosen font takes.
import { isBrandFont, type FontFamily } from "../../lib/fonts";

/** A brand font offers 400 and 700; a catalogue family its own weights; anything else 400. */
export function fontWeights(font: string, catalogue: readonly FontFamily[]): number[] {
  if (isBrandFont(font)) return [400, 700];
  const family = catalogue.find((f) => f.family === font);
  return family && family.weights.length > 0 ? [...family.weights] : [400];
}

/** The offered weight nearest to `weight`; an exact tie goes to the heavier one. */
export function nearestWeight(weights: readonly number[], weight: number): number {
  let best = weights[0] ?? 400;
  for (const w of weights) {
    const d = Math.abs(w - weight);
    const bd = Math.abs(best - weight);
    if (d < bd || (d === bd && w > best)) best = w;
  }
  return best;
}

/** The weight a chosen font takes: a brand font keeps 400 or 700 (else 400), a family its nearest. */
export function weightForChoice(
  font: string,
  weight: number,
  catalogue: readonly FontFamily[],
): number {
  if (isBrandFont(font)) return weight === 400 || weight === 700 ? weight : 400;
  return nearestWeight(fontWeights(font, catalogue), weight);
}
