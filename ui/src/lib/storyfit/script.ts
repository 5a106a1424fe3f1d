// Shortening a voice-over script to a target: lines other than the opening, the ending, hooks
// and closers go, least important first, until the estimate fits.
import { bodyLineScore } from "./engine";
import { chooseDrop, fitTarget, isCloserBeat, isHookBeat, round2 } from "./choose";

export interface ScriptFitLine {
  id: string;
  text: string;
  /** Estimated speaking seconds of the line. */
  sec: number;
  kind?: string;
  beat?: string;
}

export interface ScriptFitInput<L extends ScriptFitLine = ScriptFitLine> {
  lines: readonly L[];
  /** Seconds that do not shrink (pauses, held pictures, intro). */
  fixedSec?: number;
  targetSec?: number | null;
  auto?: boolean;
}

export interface ScriptFit<L extends ScriptFitLine = ScriptFitLine> {
  lines: L[];
  dropped: L[];
  beforeSec: number;
  afterSec: number;
  targetSec: number;
}

const isKeptLine = (line: ScriptFitLine): boolean =>
  line.kind === "hook" ||
  line.kind === "closer" ||
  isHookBeat(line.beat) ||
  isCloserBeat(line.beat);

export function fitScript<L extends ScriptFitLine>(
  input: ScriptFitInput<L>,
  lineScore: (text: string) => number = bodyLineScore,
): ScriptFit<L> {
  const target = fitTarget(input.targetSec, input.auto);
  const fixed = Math.max(0, input.fixedSec ?? 0);
  const seconds = (line: ScriptFitLine): number =>
    Number.isFinite(line.sec) ? Math.max(0, line.sec) : 0;
  let lines = [...input.lines];
  const dropped: L[] = [];
  const totalOf = (list: readonly L[]): number =>
    fixed + list.reduce((sum, line) => sum + seconds(line), 0);
  const beforeSec = totalOf(lines);
  let total = beforeSec;

  while (total > target.upperSec && lines.length > 2) {
    const last = lines.length - 1;
    const candidates = lines
      .map((line, index) => ({ line, index, sec: seconds(line), score: lineScore(line.text) }))
      .filter(({ line, index }) => index !== 0 && index !== last && !isKeptLine(line));
    const pick = chooseDrop(candidates, total, target);
    if (!pick) break;
    dropped.push(pick.line);
    lines = lines.filter((_, index) => index !== pick.index);
    total = totalOf(lines);
  }

  return {
    lines,
    dropped,
    beforeSec: round2(beforeSec),
    afterSec: round2(total),
    targetSec: target.targetSec,
  };
}
