// The line the creator reads after a storyboard was fitted to its length.
import { textLength } from "../thai";
import type { StoryboardFit } from "./storyboard";

const EXAMPLE_CHARS = 24;

function targetText(targetSec: number, auto: boolean): string {
  return auto ? `ไม่เกิน ~${Math.round(targetSec)} วิ (ให้ AI เลือก)` : `${Math.round(targetSec)} วิ`;
}

/** The text cut to 24 visible characters (marks above and below a letter stay with it). */
function example(text: string): string {
  const trimmed = text.trim();
  if (textLength(trimmed) <= EXAMPLE_CHARS) return trimmed;
  let cut = "";
  for (const point of trimmed) {
    if (textLength(cut + point) > EXAMPLE_CHARS) break;
    cut += point;
  }
  return `${cut.trimEnd()}…`;
}

/** Summary lines of a fit: what went, why it is still long, or nothing when it already fitted. */
export function storyFitSummary(fit: StoryboardFit, auto = false): string[] {
  const target = targetText(fit.targetSec, auto);
  const before = Math.round(fit.beforeSec);
  const after = Math.round(fit.afterSec);
  const lines: string[] = [];
  if (fit.dropped.length > 0) {
    const sentences = fit.dropped.filter((drop) => !drop.wholeScene).length;
    const scenes = fit.dropped.length - sentences;
    const counts = [
      ...(sentences > 0 ? [`${sentences} ประโยค`] : []),
      ...(scenes > 0 ? [`${scenes} ฉาก`] : []),
    ].join(" และ ");
    lines.push(
      `ความยาวที่ตั้งไว้ ${target}: ตัด ${counts} ที่สำคัญน้อยออก (${before} → ${after} วิ) เช่น "${example(fit.dropped[0].text)}" · อยากได้คืน กด "คืน" ที่ประโยคที่ตัดออกในฉากนั้น`,
    );
  }
  if (fit.heldForStory) {
    lines.push(`ยาว ${after} วิ เกินที่ตั้งไว้ ${target} นิดหน่อย เพื่อให้เรื่องต่อกัน`);
  } else if (fit.afterSec > fit.targetSec + Math.max(2, fit.targetSec * 0.1)) {
    lines.push(`ยังยาว ${after} วิ เกินที่ตั้งไว้ ${target} · ตัดฉากที่ไม่จำเป็นออกเอง หรือตั้งความยาวใหม่`);
  }
  return lines;
}
