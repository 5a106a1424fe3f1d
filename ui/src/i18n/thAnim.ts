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
  jobs: {
    firstNew: "ส่งฉากให้ AI ออกแบบ",
    firstRevision: "ส่งคำสั่งแก้ให้ AI",
    aiStage: "AI กำลังเขียนแอนิเมชัน",
    reviewStage: "AI ตรวจภาพที่ได้",
    renderStage: "กำลังเรนเดอร์",
    queueStage: "กำลังสร้างแอนิเมชัน",
    jobLabel: (label: string) => `แอนิเมชัน ${label}`,
    usedBatch: "ใส่แอนิเมชัน AI แล้ว",
    usedClosed: (label: string) => `ใส่แอนิเมชัน ${label} แล้ว`,
    usedOne: (label: string) => `ใส่แอนิเมชัน${label} แล้ว`,
    usedToast: (label: string) => `ใส่แอนิเมชัน${label} แล้ว`,
    doneToast: (label: string) => `แอนิเมชัน${label} เสร็จแล้ว`,
    failedToast: (label: string, message: string) => `แอนิเมชัน${label} ไม่สำเร็จ · ${message}`,
    cancelled: "ยกเลิกแล้ว",
    batchRunning: (finished: number, total: number, pct: number) =>
      `กำลังสร้างแอนิเมชัน ${finished}/${total} ฉาก · ${pct}%`,
    batchDone: (n: number) => `แอนิเมชันเสร็จ ${n} ฉาก`,
    batchFailedSome: (n: number) => ` · ไม่สำเร็จ ${n}`,
    batchFailedAll: (n: number) => `แอนิเมชันไม่สำเร็จ ${n} ฉาก`,
    stopRest: "หยุดที่เหลือ",
    confirmAll: (n: number, skipped: number) =>
      `สร้างแอนิเมชัน AI ${n} ฉาก · ใช้ AI ฉากละครั้ง` +
      (skipped > 0 ? ` · ข้าม ${skipped} ฉากที่ยังไม่มีข้อความ` : ""),
    confirmCancel: "ยกเลิก",
    confirmStart: "เริ่ม",
    chipWorking: (pct: number) => `กำลังสร้างแอนิเมชัน ${pct}%`,
    chipFailed: "แอนิเมชันไม่สำเร็จ",
  },
} as const;
