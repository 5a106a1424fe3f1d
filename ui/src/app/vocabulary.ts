// The words of the navigation and of the small status marks, in one place so that every screen
// names the same thing the same way.
import type { Speaker, WizardStep } from "../lib/project/types";

/** Short name of the maker, as the by-line shows it. */
export const MAKER_SHORT_NAME = "Velquorin";

export const NAV = {
  appName: "Zorvik",
  byLine: `by ${MAKER_SHORT_NAME}`,
  logoAlt: "Zorvik",
  labels: {
    settings: "ตั้งค่า",
    channelStyle: "สไตล์ของช่อง",
    library: "คลังสื่อ",
    projects: "โปรเจกต์",
    myChannels: "ช่องของฉัน",
    newChannel: "สร้างช่องใหม่",
    steps: "ขั้นตอน",
  },
  steps: {
    script: "สคริปต์",
    footage: "ฟุตเทจ",
    story: "เลือกเรื่อง",
    storyboard: "Storyboard",
    finish: "ตกแต่ง",
    render: "ตัดต่อ",
    export: "Export",
  } satisfies Record<WizardStep, string>,
  actions: {
    save: "บันทึก",
    send: "ส่ง",
    edit: "แก้ไข",
    change: "เปลี่ยน",
    test: "ทดสอบ",
    start: "เริ่ม",
    copy: "คัดลอก",
    copied: "คัดลอกแล้ว",
    seeAll: "ดูทั้งหมด",
    add: "+ เพิ่ม",
    remove: "ลบ",
    undo: "เลิกทำ",
    redo: "ทำซ้ำ",
  },
  status: {
    aiIdle: "AI ว่าง พร้อมทำงาน",
    approved: "✓ อนุมัติ",
    review: "รอรีวิว",
    revising: "กำลังแก้ตามที่สั่ง",
  },
  speakers: {
    self: "ฉันพูดเอง (ถ่ายมา)",
    "ai-voice": "AI พากย์",
    mixed: "ผสม",
  } satisfies Record<Speaker, string>,
  second: { short: "วิ", long: "วินาที" },
  updateAvailable: "มีอัปเดตใหม่",
  themes: { light: "สว่าง", dark: "มืด", system: "ตามระบบ" },
} as const;

/** The side bars' own words: tips of the channel links, the locked step, the chat switch. */
export const NAV_TEXTS = {
  channelAi: "AI ของช่อง",
  more: "ตัวเลือกเพิ่มเติม",
  projectsTip: "เริ่มโปรเจกต์ใหม่และโปรเจกต์ล่าสุดของช่องนี้",
  libraryTip: "วิดีโอ ฟุตเทจ รูป เสียง ที่เก็บไว้ใช้ในทุกโปรเจกต์ของช่องนี้",
  styleTip: "ทุกโปรเจกต์ในช่องนี้ใช้ค่าเหล่านี้อัตโนมัติ",
  highlights: "หาช่วงเด็ด",
  locked: (reason: string) => `(ยังทำไม่ได้: ${reason})`,
  chatAgent: "แชตกับ AI ช่วยแก้โปรเจกต์",
  chatAgentTip: "ให้ AI ทำตามที่พิมพ์ ด้วยเครื่องมือเดียวกับที่ Claude ใช้ผ่าน MCP",
} as const;

/** Name of a step in the navigation. */
export function stepName(step: WizardStep): string {
  return NAV.steps[step];
}
