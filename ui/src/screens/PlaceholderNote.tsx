// Says plainly that a screen's full version is not built yet.
import { Construction } from "lucide-react";

export const PLACEHOLDER_TEXTS = {
  notBuilt: "หน้าจอนี้ยังไม่ได้สร้างเต็มรูปแบบ",
  explanation: "ตอนนี้แสดงเฉพาะข้อมูลพื้นฐาน หน้าจอฉบับเต็มจะตามมาในรุ่นถัดไป",
} as const;

export function PlaceholderNote() {
  return (
    <div className="placeholder-note">
      <Construction size={20} aria-hidden="true" />
      <div>
        <p className="placeholder-note__title">{PLACEHOLDER_TEXTS.notBuilt}</p>
        <p className="placeholder-note__body">{PLACEHOLDER_TEXTS.explanation}</p>
      </div>
    </div>
  );
}
