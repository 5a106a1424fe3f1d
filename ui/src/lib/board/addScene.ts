// Rules of the add-scene dialog: which clips can give a scene, the standard beats, the default
// stretch of a picture clip, and the footer's line. The dialog hands the finished `NewScene` to the
// screen, which inserts it through the cut tools (one step of the project's history).

import { addScene, type NewScene } from "../cut/edits";
import { planClip, type ReplanContext } from "../cut/replan";
import type { ScenePlan } from "../cut/types";
import type { Phrase } from "../thai";
import type { BoardScene, Clip, FootageItem } from "../project/types";
import { cutToLimit } from "../thai/graphemes";

export const STANDARD_BEATS = ["HOOK", "POINT", "เคสจริง", "CLOSER"] as const;
export const MAX_TYPED_BEAT = 40;
/** A picture stretch must be at least this long. */
export const MIN_PICTURE_SEC = 0.3;
const PICTURE_CAP_SEC = 6;
const PICTURE_DEFAULT_SEC = 5;

export interface SceneSource {
  item: FootageItem;
  /** Speech phrases of the clip, in time order; empty for a picture clip. */
  phrases: Phrase[];
  picture: boolean;
}

/** Imported clips with speech phrases first, then picture clips; other clips give no scene. */
export function sceneSources(
  footage: readonly FootageItem[],
  phrases: readonly Phrase[],
): SceneSource[] {
  const speech: SceneSource[] = [];
  const pictures: SceneSource[] = [];
  for (const item of footage) {
    if (!item.media) continue;
    const own = phrases.filter((p) => p.sourceId === item.id).sort((a, b) => a.start - b.start);
    if (own.length > 0) {
      speech.push({ item, phrases: own, picture: false });
      continue;
    }
    const picture =
      item.visual?.kind === "visual" ||
      item.media?.hasAudio === false ||
      item.transcriptStatus === "done" ||
      item.transcriptStatus === "no-audio";
    if (picture) pictures.push({ item, phrases: [], picture: true });
  }
  return [...speech, ...pictures];
}

/** A beat the AI named: the standard one when it matches ignoring case, else its own text. */
export function beatChoice(name: string): { standard: string | null; typed: string } {
  const text = name.trim();
  const hit = STANDARD_BEATS.find((b) => b.toLowerCase() === text.toLowerCase());
  return hit
    ? { standard: hit, typed: "" }
    : { standard: null, typed: cutToLimit(text, MAX_TYPED_BEAT) };
}

const tenth = (n: number): number => Math.round(n * 10) / 10;

/** The clip's sharpest stretch cut to 6 s when it is usable, else the first five seconds. */
export function defaultPictureRange(item: FootageItem): { start: number; end: number } {
  const duration = Math.max(0, Number(item.media?.durationSec) || 0);
  const best = item.visual?.best;
  if (best && Number.isFinite(best.start) && Number.isFinite(best.end)) {
    const start = Math.max(0, Math.min(best.start, duration));
    const end = Math.min(best.end, duration, start + PICTURE_CAP_SEC);
    if (end - start >= MIN_PICTURE_SEC) return { start: tenth(start), end: tenth(end) };
  }
  return { start: 0, end: tenth(Math.min(duration, PICTURE_DEFAULT_SEC)) };
}

/** A typed time clamped to the clip and kept to tenths. */
export function pictureTime(value: number, duration: number): number {
  if (!Number.isFinite(value)) return 0;
  return tenth(Math.min(Math.max(0, value), Math.max(0, duration)));
}

export function pictureRangeOk(start: number, end: number): boolean {
  return end - start >= MIN_PICTURE_SEC - 1e-9;
}

/** Length of the planned scene: the ticked phrases, or the picture stretch. */
export function plannedLength(
  ticked: readonly string[],
  phrases: readonly Phrase[],
  picture: { start: number; end: number } | null,
): number {
  if (ticked.length > 0) {
    const want = new Set(ticked);
    return phrases
      .filter((p) => want.has(p.id))
      .reduce((sum, p) => sum + Math.max(0, p.end - p.start), 0);
  }
  if (picture && pictureRangeOk(picture.start, picture.end)) return picture.end - picture.start;
  return 0;
}

/**
 * The new scene as the clip's cutting rules would play it: inserted into a copy of the clip and
 * planned with the clip's tightness; null when it plays nothing.
 */
export function plannedScene(clip: Clip, wanted: NewScene, ctx: ReplanContext): ScenePlan | null {
  if (!clip.board) return null;
  const added = addScene(clip, wanted, ctx.phrases, 0);
  const planned = planClip(added.clip, ctx);
  const scene = planned?.plan.scenes.find((s) => s.sceneId === added.sceneId);
  return scene && scene.outEnd - scene.outStart > 0 ? scene : null;
}

/** The scene to add: phrases when any are ticked, else the picture stretch. */
export function newSceneOf(
  after: string | undefined,
  beat: string,
  ticked: readonly string[],
  picture: { clipId: string; start: number; end: number } | null,
): NewScene {
  const out: NewScene = { beat: cutToLimit(beat.trim(), MAX_TYPED_BEAT) || "POINT" };
  if (after !== undefined) out.after = after;
  if (ticked.length > 0) out.phraseIds = [...ticked];
  else if (picture && pictureRangeOk(picture.start, picture.end)) out.visual = { ...picture };
  return out;
}

/** A copy of a board scene placed right after it: the same beat and the same material. */
export function duplicateOf(scene: BoardScene): NewScene {
  const out: NewScene = { after: scene.id, beat: scene.beat };
  const ids = Array.isArray(scene.keepPhraseIds) ? scene.keepPhraseIds : [];
  if (ids.length > 0) out.phraseIds = [...ids];
  else {
    const visuals: unknown = scene.visuals;
    const v = Array.isArray(visuals)
      ? (visuals[0] as Record<string, unknown> | undefined)
      : undefined;
    if (v && typeof v.clipId === "string")
      out.visual = { clipId: v.clipId, start: Number(v.start) || 0, end: Number(v.end) || 0 };
  }
  return out;
}

const clock = (sec: number): string => {
  const s = Math.max(0, Math.round(sec));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
};

export const ADD_SCENE_TEXTS = {
  title: "เพิ่มฉาก",
  after: (n: number) => `ฉากใหม่จะอยู่ต่อจากฉาก ${n}`,
  atEnd: "ต่อท้ายคลิป",
  none: 'ยังไม่มีคลิปที่ถอดเสียงแล้ว · ไปที่ขั้น "ฟุตเทจ"',
  modeWords: "เลือกจากคำพูดในคลิป",
  modeAi: "บอก AI ว่าอยากได้ฉากแบบไหน",
  pictureCard: "ภาพประกอบ (ไม่มีเสียงพูด)",
  phraseCount: (n: number) => `${n} ประโยค`,
  picked: (k: number) => ` · เลือก ${k}`,
  tick: "ติ๊กประโยคที่อยากได้",
  clear: "ล้างที่เลือก",
  usedIn: (n: number) => `ใช้แล้วในฉาก ${n}`,
  pictureRange: "เลือกช่วงของคลิปภาพ",
  long: (sec: number) => `ยาว ${clock(sec)}`,
  start: "เริ่ม",
  end: "จบ",
  endTooSoon: "จุดจบต้องหลังจุดเริ่มอย่างน้อย 0.3 วินาที",
  typeOwn: "พิมพ์เอง",
  typePlaceholder: "เช่น เปรียบเทียบราคา",
  beat: "จังหวะของฉาก",
  footerWords: (n: number, sec: number) => `เลือก ${n} ประโยค · ยาวประมาณ ${clock(sec)}`,
  footerPicture: (sec: number) => `ช่วงจากคลิปภาพ · ยาวประมาณ ${clock(sec)}`,
  footerNone: "ยังไม่ได้เลือกช่วง",
  preview: "ดูตัวอย่าง",
  hidePreview: "ซ่อนตัวอย่าง",
  cancel: "ยกเลิก",
  add: "เพิ่มฉาก",
  addAfter: "เพิ่มฉากต่อจากนี้",
  addAfterAria: (n: number) => `เพิ่มฉากต่อจากฉาก ${n}`,
  addAfterTitle: "เพิ่มฉากว่างต่อจากฉากนี้",
  duplicate: "ทำสำเนา",
  added: (n: number) => `เพิ่มฉาก ${n} แล้ว`,
  duplicated: (n: number) => `ทำสำเนาฉาก ${n} แล้ว`,
} as const;

/** The footer's line for the planned scene. */
export function footerLine(ticked: number, pictureChosen: boolean, sec: number): string {
  if (sec <= 0) return ADD_SCENE_TEXTS.footerNone;
  return ticked > 0
    ? ADD_SCENE_TEXTS.footerWords(ticked, sec)
    : pictureChosen
      ? ADD_SCENE_TEXTS.footerPicture(sec)
      : ADD_SCENE_TEXTS.footerNone;
}

/** Phrase id → scene number, turned round for the AI: each scene's phrases. */
export function usedByScene(used: Readonly<Record<string, number>>): Record<number, string[]> {
  const out: Record<number, string[]> = {};
  for (const [id, n] of Object.entries(used)) (out[n] ??= []).push(id);
  return out;
}

/** What the AI's answer does to the dialog: the phrases ticked, the clip opened, the beat. */
export function applyFound(
  found: { phraseIds: readonly string[]; beat: string },
  sources: readonly SceneSource[],
): { ticked: string[]; sourceId: string | undefined; beat: string | null; typed: string } {
  const known = new Map(sources.flatMap((s) => s.phrases.map((p) => [p.id, s.item.id] as const)));
  const ticked = found.phraseIds.filter((id) => known.has(id));
  const choice = beatChoice(found.beat);
  return {
    ticked,
    sourceId: ticked.length ? known.get(ticked[0]!) : undefined,
    beat: choice.standard,
    typed: choice.typed,
  };
}

export const AI_FIND_TEXTS = {
  placeholder: "เช่น ช่วงที่พูดถึงราคา",
  find: "ให้ AI หาช่วงนี้",
  finding: "AI กำลังหา…",
  needSpeech: "ต้องมีคลิปที่ถอดเสียงแล้วอย่างน้อย 1 คลิป",
} as const;
