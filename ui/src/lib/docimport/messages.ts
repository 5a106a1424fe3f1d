// What the creator reads when a script file cannot be opened.
import { DocxError, type DocxErrorCode } from "./docx";
import { ZipError } from "./zip";

export const IMPORT_MESSAGES: Record<DocxErrorCode, string> = {
  old_doc: 'ไฟล์ .doc แบบเก่าเปิดไม่ได้ ใน Word กด "บันทึกเป็น" แล้วเลือก .docx ก่อน',
  encrypted: "ไฟล์นี้ตั้งรหัสผ่านไว้ เอารหัสผ่านออกใน Word ก่อน แล้วเปิดใหม่",
  empty: "ไม่พบข้อความในไฟล์นี้ (อาจมีแต่รูปภาพ) คัดลอกข้อความมาวางแทน",
  not_docx: "ไฟล์นี้ไม่ใช่ไฟล์ Word (.docx) ลองบันทึกจาก Word เป็น .docx หรือคัดลอกข้อความมาวาง",
  corrupt: "เปิดไฟล์ Word นี้ไม่ได้ (ไฟล์อาจเสีย) ลองบันทึกใหม่ใน Word หรือคัดลอกข้อความมาวาง",
};

/** The Thai message for anything `readScriptFile` or `readDocument` threw. */
export function importErrorMessage(error: unknown): string {
  if (error instanceof DocxError) return IMPORT_MESSAGES[error.code];
  if (error instanceof ZipError && error.code === "not_zip") return IMPORT_MESSAGES.not_docx;
  return IMPORT_MESSAGES.corrupt;
}
