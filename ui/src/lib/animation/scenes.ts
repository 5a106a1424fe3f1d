// Which scenes of a clip deserve an animation (numbers, steps, comparisons, trends, years), and
// the concepts the animated scenes around one already use.
import { thAnim } from "../../i18n/thAnim";

const RULES: readonly [RegExp, number][] = [
  [/[0-9๐-๙]/, 2],
  [/%|เปอร์เซ็นต์|ร้อยละ/, 2],
  [/เท่า|ล้าน|พันล้าน|หมื่น|แสน|บาท|ดอลลาร์/, 1],
  [/ขั้นตอน|ขั้นที่|วิธี|ข้อ\s*[0-9๐-๙]|อันดับ|ลำดับ|ประการ/, 2],
  [/เทียบ|vs|VS|ต่างกัน|มากกว่า|น้อยกว่า|ก่อน[\s\S]*หลัง|แทนที่/, 2],
  [/เพิ่มขึ้น|ลดลง|โต|เติบโต|สถิติ|ผลสำรวจ|งานวิจัย|ข้อมูล/, 1],
  [/ปี\s*(?:25|20)[0-9]{2}|ค\.ศ\.|พ\.ศ\./, 1],
];

/** How much a line calls for a motion graphic. */
export function animationScore(text: string): number {
  return RULES.reduce((score, [pattern, points]) => score + (pattern.test(text) ? points : 0), 0);
}

/** The best `count` scenes scoring at least 2, in scene order. */
export function pickAnimationScenes<S extends { text: string }>(
  scenes: readonly S[],
  count = 3,
): S[] {
  const ranked = scenes
    .map((scene, index) => ({ scene, index, score: animationScore(scene.text ?? "") }))
    .filter((s) => s.score >= 2)
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .slice(0, Math.max(0, count));
  return ranked.sort((a, b) => a.index - b.index).map((s) => s.scene);
}

export interface NeighbourScene {
  visual?: { source?: unknown; data?: { concept?: unknown } } | null;
}

/** Concepts of the animated scenes nearest to `index`, the one before first at each distance. */
export function neighbourConcepts(
  scenes: readonly NeighbourScene[],
  index: number,
  count = 4,
): { label: string; concept: string }[] {
  const out: { label: string; concept: string }[] = [];
  for (let d = 1; out.length < count && (index - d >= 0 || index + d < scenes.length); d++) {
    for (const at of [index - d, index + d]) {
      if (out.length >= count || at < 0 || at >= scenes.length) continue;
      const visual = scenes[at]?.visual;
      const concept = visual?.source === "animation" ? visual.data?.concept : undefined;
      if (typeof concept === "string" && concept.trim() !== "") {
        out.push({ label: thAnim.sceneLabel(at + 1), concept });
      }
    }
  }
  return out;
}
