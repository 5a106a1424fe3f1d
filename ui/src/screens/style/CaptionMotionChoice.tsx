// The caption motion of a channel: nine ways a caption line comes on screen.
import { ToggleChip } from "../../ui";

export type CaptionMotion =
  "none" | "pop" | "spring" | "word" | "pill" | "wordpop" | "reveal" | "typewriter" | "slideup";

export const CAPTION_MOTIONS: readonly { id: CaptionMotion; label: string; hint: string }[] = [
  { id: "none", label: "ไม่มี", hint: "ซับขึ้นนิ่ง ๆ" },
  { id: "pop", label: "เด้งขึ้น", hint: "ซับเด้งขึ้นมาทีละท่อน" },
  { id: "spring", label: "สปริง", hint: "ซับเด้งขึ้นจากด้านล่างนิดหน่อย" },
  { id: "word", label: "สีตามคำ", hint: "สีวิ่งตามคำที่กำลังพูด" },
  { id: "pill", label: "กล่องตามคำ", hint: "กล่องสีเลื่อนตามคำที่กำลังพูด" },
  { id: "wordpop", label: "คำเด้งทีละคำ", hint: "คำที่กำลังพูดเด้งใหญ่ขึ้นและเปลี่ยนสี" },
  { id: "reveal", label: "ขึ้นทีละคำ", hint: "คำโผล่ขึ้นมาตามจังหวะที่พูด" },
  { id: "typewriter", label: "พิมพ์ทีละตัว", hint: "ซับพิมพ์ทีละตัวอักษรตอนขึ้น" },
  { id: "slideup", label: "เลื่อนขึ้น", hint: "ซับเลื่อนขึ้นมานุ่ม ๆ ไม่เด้ง" },
];

export function motionTip(motion: CaptionMotion): string {
  const hint = CAPTION_MOTIONS.find((m) => m.id === motion)?.hint ?? CAPTION_MOTIONS[0]!.hint;
  return `${hint} · มีผลตอนสร้างวิดีโอเท่านั้น · ไฟล์ CapCut / Premiere / Final Cut ได้ซับแบบภาพนิ่ง · แบบตามคำ ใช้เวลาของแต่ละคำจากการถอดเสียง`;
}

/** The spoken span of word i of the sample line, in seconds. */
export function sampleWordTime(i: number): { start: number; end: number } {
  return { start: 0.15 + 0.4 * i, end: 0.5 + 0.4 * i };
}

export function CaptionMotionChoice(props: {
  value: CaptionMotion;
  onChange: (motion: CaptionMotion) => void;
  label?: string;
}) {
  return (
    <div className="st-motion" role="group" aria-label={props.label} title={motionTip(props.value)}>
      {CAPTION_MOTIONS.map((m) => (
        <ToggleChip
          key={m.id}
          pressed={props.value === m.id}
          title={m.hint}
          onClick={() => props.onChange(m.id)}
        >
          {m.label}
        </ToggleChip>
      ))}
    </div>
  );
}
