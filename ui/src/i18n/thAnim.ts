// The Thai texts of the AI scene animations: the bridge's outside-the-app refusals, the
// generation's stages and notes, the scene animation dialog, its queue and the b-roll button.

export const thAnim = {
  bridge: {
    renderOnlyInApp: "สร้างแอนิเมชันได้เฉพาะในแอป Zorvik บนเครื่อง",
    cutoutOnlyInApp: "ตัดพื้นหลังรูปได้เฉพาะในแอป Zorvik บนเครื่อง",
    onlyInApp: "ทำได้เฉพาะในแอป Zorvik บนเครื่อง",
  },
  generate: {
    label: "แอนิเมชัน (AI)",
    fallbackSuffix: " · แบบพื้นฐาน",
    writing: "AI กำลังเขียนแอนิเมชัน",
    revisionRound: (n: number) => ` (แก้รอบ ${n})`,
    written: (chars: number) => ` · ${chars.toLocaleString("th-TH")} ตัวอักษร`,
    rendering: "กำลังเรนเดอร์แอนิเมชัน",
    reviewing: "AI ตรวจภาพที่เรนเดอร์ (ข้อความล้น / ทับกัน / พื้นที่ซับ)",
    renderingFix: "กำลังเรนเดอร์ฉบับที่ AI แก้",
    noVision: "AI ที่ใช้อยู่ดูรูปไม่ได้ ใช้เฉพาะข้อความที่พิมพ์",
    stubReason: "AI จำลอง (dev)",
    callFailed: "เรียก AI ไม่สำเร็จ ลองอีกครั้ง",
  },
  styles: {
    notStyleFile: "ไฟล์นี้ไม่ใช่ไฟล์สไตล์แอนิเมชันของ Zorvik",
    unsafe: (first: string) => "สไตล์นี้มีโค้ดที่ไม่ปลอดภัย ใช้ไม่ได้ (" + first + ")",
    defaultName: "สไตล์ของช่อง",
  },
  sceneLabel: (n: number) => `ฉาก ${n}`,
} as const;
