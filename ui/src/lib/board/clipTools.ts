// Rules of the clip tools beside the storyboard: the per-clip settings (`topUp`), the tightness
// level a clip is cut at, and the cold-open line. Every change is one edit of the clip; the screen
// sends it through the store or the cut tools so each is one step of the project's history.

import type { ClipTopUp } from "../project/records";
import type { ClipTightness, Open } from "../project/types";
import { isLevel, tightnessLevel } from "../cut/levels";
import { ellipsize } from "../thai/graphemes";

export const TOP_UP_KEYS = ["tone", "subtitles", "theme", "note", "coldOpen"] as const;
export type TopUpKey = (typeof TOP_UP_KEYS)[number];

/** How many per-clip settings the clip sets. */
export function topUpCount(topUp: ClipTopUp | undefined): number {
  if (!topUp) return 0;
  return TOP_UP_KEYS.filter((k) => topUp[k] !== undefined).length;
}

/** Sets or clears one per-clip setting; clearing the last one removes `topUp` altogether. */
export function withTopUp<K extends TopUpKey>(
  topUp: ClipTopUp | undefined,
  key: K,
  value: ClipTopUp[K],
): ClipTopUp | undefined {
  const next: ClipTopUp = { ...topUp };
  if (value === undefined || (key === "note" && typeof value === "string" && !value.trim()))
    delete next[key];
  else next[key] = value;
  return Object.keys(next).length > 0 ? next : undefined;
}

/** Toggles a tone word, starting from the list in effect. */
export function toggleTone(effective: readonly string[], word: string): string[] {
  return effective.includes(word) ? effective.filter((w) => w !== word) : [...effective, word];
}

/**
 * The tightness record after the creator picks a level: `"same"` when nothing changes, `null`
 * when the record goes (the channel's level and nothing else kept), else the new record.
 */
export function pickLevel(
  record: ClipTightness | null | undefined,
  channelLevel: number,
  chosen: number,
): ClipTightness | null | "same" {
  if (!isLevel(chosen)) return "same";
  if (record && isLevel(record.level) && record.level === chosen) return "same";
  if (!record && chosen === channelLevel) return "same";
  const rest: Partial<ClipTightness> = { ...record };
  delete rest.level;
  delete rest.tweaks;
  if (chosen === channelLevel && Object.keys(rest).length === 0) return null;
  return { ...rest, level: chosen };
}

/** The channel's level: its rule when it is 1-5, else 2. */
export function channelLevelOf(rules: Open | undefined): number {
  const level = rules?.cutLevel;
  return isLevel(level) ? level : 2;
}

export const levelName = (level: number): string => tightnessLevel(level).name;

/** The cold-open sentence as the line shows it: beyond 60 characters, 59 and "…". */
export function coldOpenQuote(text: string): string {
  return ellipsize(text, 60, 59);
}

export const CLIP_TOOL_TEXTS = {
  settings: "ตั้งค่าเฉพาะคลิปนี้",
  changed: (n: number) => ` · ปรับแล้ว ${n} อย่าง`,
  inherited: " · ใช้ค่าจากโปรเจกต์และช่อง",
  tip: "มีผลกับคลิปนี้เท่านั้น · AI ใช้ตอนทำและแก้ Storyboard ส่วนซับใช้ตอนตัดต่อ",
  tone: (words: readonly string[]) => `น้ำเสียง: ${words.join(", ") || "—"}`,
  subs: (name: string | null) => `ซับ: ${name ?? "ปิด"}`,
  hasNote: "มีหมายเหตุเพิ่ม",
  open: "ปรับเฉพาะคลิปนี้",
  done: "เสร็จ",
  subtitles: "ใส่ซับในคลิปนี้",
  theme: "ธีมซับ",
  reset: "ใช้ค่าเดิม",
  note: "เพิ่มเติมเฉพาะคลิปนี้ (ไม่บังคับ)",
  notePlaceholder: "เช่น คลิปนี้เปิดด้วยตัวเลข เน้นจังหวะเร็ว",
  projectNote: (note: string) => `หมายเหตุของโปรเจกต์ยังใช้อยู่: ${note}`,
  resetAll: "กลับไปใช้ค่าของโปรเจกต์ทั้งหมด",
  tightness: "ระดับความกระชับ",
  clipOwn: "เฉพาะคลิปนี้",
  fromChannel: "จากช่อง",
  useChannel: (name: string) => `ใช้ค่าของช่อง (${name})`,
  recut: (name: string, length: string) => `✓ ตัดใหม่ตามระดับ "${name}" แล้ว · คลิปยาว ${length}`,
  stale: "ฉากในคลิปนี้ยังตัดด้วยการตั้งค่าเดิม",
  recutNow: (name: string) => `ตัดใหม่ตามระดับ "${name}"`,
  levelSet: (name: string) => `ตั้งระดับความกระชับ "${name}"`,
  cold: "ยกประโยค Hook มาเปิดคลิป",
  coldTip: "หาประโยคที่หยุดคนเลื่อนผ่านได้ใน 3 วิ แล้วก๊อปไปเปิดหัวคลิป ประโยคเดิมยังอยู่ที่เดิม เรื่องไม่ขาด",
  coldClip: "เฉพาะคลิปนี้",
  coldInherited: "ตามช่อง/โปรเจกต์",
  coldNone: "คลิปนี้ยังไม่มี",
  coldNoneTitle: "AI เห็นว่าประโยคเปิดตอนนี้แรงที่สุดแล้ว",
  coldLength: (sec: number) => `(${sec.toFixed(1)} วิ)`,
  coldFrom: (n: number) => ` · จากฉาก ${n}`,
  coldGone: " · ฉากเดิมถูกลบแล้ว",
  coldUse: "ใช้ประโยคจาก",
  coldCurrent: (n: number) => `ฉาก ${n} (ตอนนี้) — เปลี่ยนเป็น…`,
  coldChoose: "เลือกฉาก…",
  coldScene: (n: number, beat: string) => `ฉาก ${n} · ${beat}`,
  coldNotFound: (inScene: boolean) =>
    `ไม่เจอประโยค${inScene ? "ในฉากนี้" : ""}ที่สั้นพอ (ไม่เกิน 6 วิ) พูดจบในตัว และไม่ได้ยินซ้ำเร็วเกินไป — ลองเลือกฉากอื่น`,
} as const;

/**
 * Where the length field of the AI trim starts: the last trim's target, else the clip's length
 * setting when it is a number, else 80 % of what level 5 leaves (to 5 s, at least 10), else 60.
 */
export function trimTargetStart(
  lastTarget: number | undefined,
  lengthSetting: unknown,
  level5Sec: number | undefined,
): number {
  if (typeof lastTarget === "number" && Number.isFinite(lastTarget)) return lastTarget;
  if (typeof lengthSetting === "number" && Number.isFinite(lengthSetting)) return lengthSetting;
  if (typeof level5Sec === "number" && Number.isFinite(level5Sec) && level5Sec > 0)
    return Math.max(10, Math.round((level5Sec * 0.8) / 5) * 5);
  return 60;
}

export const TIGHT_TEXTS = {
  seeCuts: "ดูสิ่งที่ตัดออก",
  smooth: "ให้ AI ช่วยตัดให้ลื่น",
  again: "ให้ AI เลือกใหม่",
  reading: "AI กำลังอ่าน…",
  smoothReply: (reply: string, n: number) => `${reply} · ตัด ${n} จุด`,
  spots: (n: number) => `พบ ${n} จุดที่ต้องดูบริบท`,
  seeList: "ดูรายการ",
  target: "ความยาวที่ต้องการ",
  trim: "ให้ AI เลือกประโยคที่ตัดได้",
  choosing: "AI กำลังเลือก…",
  trimReply: (reply: string, now: number, target: number, k: number) =>
    `${reply} · ตอนนี้ยาว ${Math.round(now)} วิ (ตั้งไว้ ${target} วิ) · ตัด ${k} ประโยค`,
  cutList: (summary: string) => `สิ่งที่ตัดออก · ${summary}`,
  restoreAll: (n: number) => `เอากลับทั้งหมด (${n})`,
  scene: (i: number, beat: string) => `ฉาก ${i} · ${beat}`,
  pauses: (n: number, sec: number) => ` · ช่วงเงียบ ${n} จุด (${sec.toFixed(1)} วิ)`,
  restore: "เอากลับ",
  onlySilence: "ไม่มีคำหรือประโยคที่ถูกตัด ตัดแค่ช่วงเงียบ",
} as const;
