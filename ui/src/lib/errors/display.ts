// One display record for every failure the page shows: whatever was thrown becomes a Thai
// message, and known codes gain a hint and a link to the screen that fixes them.
import { DEFAULT_ERROR_MESSAGE, failureOf } from "./failure";
import { isJsonRecord } from "../json/record";

export { DEFAULT_ERROR_MESSAGE };

export interface ErrorLink {
  /** Route inside the page. */
  to: string;
  label: string;
}

export interface DisplayError {
  code: string;
  message: string;
  hint?: string;
  link?: ErrorLink;
  reason?: string;
  detail?: string;
}

export const AI_SETTINGS_LINK: ErrorLink = { to: "/settings?section=ai", label: "ไปที่ตั้งค่า AI" };
export const UPDATE_LINK: ErrorLink = { to: "/settings?section=upd", label: "ไปที่อัปเดตแอป" };

/** Hints by error code; `cancelled` deliberately has none. */
export const ERROR_HINTS: Readonly<Record<string, { hint: string; link?: ErrorLink }>> = {
  ffmpeg_missing: {
    hint: "ไม่พบโปรแกรมตัดต่อ (ffmpeg) ในเครื่อง ติดตั้งแอปเวอร์ชันเต็มใหม่ หรือติดตั้ง ffmpeg แล้วเปิดแอปอีกครั้ง",
  },
  ffmpeg_failed: { hint: "ไฟล์ต้นฉบับอาจเสียหรือเป็นรูปแบบที่ไม่รองรับ ลองแปลงเป็น MP4 แล้วนำเข้าใหม่" },
  unsupported_format: { hint: "รองรับวิดีโอ (MP4, MOV), เสียง (MP3, WAV) และรูป (JPG, PNG, HEIC)" },
  not_found: { hint: 'ไฟล์ต้นฉบับถูกย้ายหรือลบ กด "หาไฟล์" เพื่อเชื่อมไฟล์ใหม่' },
  hash_mismatch: { hint: "ไฟล์ที่เลือกไม่ใช่ไฟล์เดิม เลือกไฟล์ต้นฉบับตัวเดียวกัน" },
  no_audio: { hint: "คลิปนี้ไม่มีเสียง ใช้เป็น B-roll ได้ แต่ถอดข้อความไม่ได้" },
  busy: { hint: "มีงานเดียวกันกำลังทำอยู่ รอสักครู่แล้วลองใหม่" },
  io: { hint: "ตรวจว่าดิสก์ยังมีที่ว่างและไฟล์ไม่ได้เปิดอยู่ในโปรแกรมอื่น" },
  no_key: { hint: "ใส่ ElevenLabs key ในตั้งค่า AI ก่อน (ใช้ถอดเสียงและพากย์)", link: AI_SETTINGS_LINK },
  unauthorized: { hint: "key ไม่ถูกต้องหรือหมดอายุ ตรวจ key ในตั้งค่า AI", link: AI_SETTINGS_LINK },
  missing_permission: { hint: "key นี้ไม่มีสิทธิ์ที่ต้องใช้ สร้าง key ใหม่ที่เปิดสิทธิ์ครบ", link: AI_SETTINGS_LINK },
  out_of_credit: { hint: "เครดิตของบัญชีหมด เติมเครดิตแล้วลองใหม่", link: AI_SETTINGS_LINK },
  rate_limited: { hint: "เรียกถี่เกินไป รอสักครู่แล้วลองใหม่" },
  network: { hint: "ตรวจการเชื่อมต่ออินเทอร์เน็ตแล้วลองใหม่" },
  timeout: { hint: "ใช้เวลานานเกินไป ลองใหม่อีกครั้ง" },
  provider_error: { hint: "ผู้ให้บริการ AI มีปัญหาชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่" },
  rorov_not_connected: {
    hint: 'Rorov AI ยังไม่เปิดให้ใช้ในเวอร์ชันนี้ เปลี่ยนไปใช้ "API Key" (ใส่ key ของคุณเอง) หรือ "โหมดในเครื่อง" (Claude Code / Codex) ในตั้งค่า AI',
    link: AI_SETTINGS_LINK,
  },
  rorov_update_required: { hint: "อัปเดต Zorvik ที่หน้าตั้งค่า แล้วลองใหม่", link: UPDATE_LINK },
  rorov_unavailable: {
    hint: 'ระหว่างนี้ใช้ "API Key" หรือ "โหมดในเครื่อง" (Claude Code / Codex) ได้',
    link: AI_SETTINGS_LINK,
  },
  not_installed: { hint: "ยังไม่ได้ติดตั้งโปรแกรม AI ในเครื่อง ดูวิธีติดตั้งในตั้งค่า AI", link: AI_SETTINGS_LINK },
  not_logged_in: { hint: "ยังไม่ได้ลงชื่อเข้าใช้โปรแกรม AI ในเครื่อง", link: AI_SETTINGS_LINK },
  login_expired: {
    hint: "การล็อกอินโปรแกรม AI ในเครื่องหมดอายุ ล็อกอินใหม่ด้วยคำสั่งในตั้งค่า AI",
    link: AI_SETTINGS_LINK,
  },
  cli_outdated: {
    hint: "โปรแกรม AI ในเครื่องเป็นรุ่นเก่า อัปเดตเป็นรุ่นล่าสุดแล้วลองใหม่",
    link: AI_SETTINGS_LINK,
  },
  usage_limit: {
    hint: "โควตาของแพ็กเกจ AI หมดชั่วคราว รอรอบใหม่หรือเปลี่ยนเป็น API Key",
    link: AI_SETTINGS_LINK,
  },
  invalid_output: { hint: "AI ตอบกลับมาไม่ครบ กดลองใหม่อีกครั้ง ถ้ายังไม่ได้ลองเปลี่ยนโมเดลในตั้งค่า AI" },
  browser: { hint: "ส่วนนี้ทำงานได้เฉพาะในแอป Zorvik (ไม่ใช่เบราว์เซอร์)" },
};

/** Turns anything thrown or rejected into the record the page shows. */
export function toDisplayError(
  value: unknown,
  fallback: string = DEFAULT_ERROR_MESSAGE,
): DisplayError {
  const { code, message, hint, reason, detail } = failureOf(value, fallback);
  const shown: DisplayError = { code, message };
  const known = Object.hasOwn(ERROR_HINTS, code) ? ERROR_HINTS[code] : undefined;
  if (known) {
    shown.hint = known.hint;
    if (known.link) shown.link = { ...known.link };
  }
  if (hint !== undefined) shown.hint = hint;
  if (reason !== undefined) shown.reason = reason;
  if (detail !== undefined) shown.detail = detail;
  return shown;
}

/** A cancellation is the user's choice and is never shown as an error. */
export function isCancelled(value: unknown): boolean {
  return isJsonRecord(value) && value.code === "cancelled";
}
