// Texts of the flow's automatic b-roll job; apart from thFlow, whose job labels the page's
// first chunk carries.
export const thFlowBroll = {
  label: "หา B-roll ให้อัตโนมัติ",
  slot: (n: number, total: number, word: string) => `ช่วงที่ ${n}/${total}: ${word}`,
  nonePicked: (reason: string) => `ยังไม่ได้เลือก B-roll — ${reason}`,
  filled: (filled: number, tried: number) => `ได้ B-roll ${filled}/${tried} ช่วง`,
  own: (n: number) => `คลิปของคุณ ${n} ช่วง`,
  failed: (n: number) => `ไม่สำเร็จ ${n} ช่วง`,
  byVision: " · AI ดูภาพตรวจว่าตรงเรื่อง",
  byText: " · AI ตรวจจากชื่อภาพ (แหล่ง AI นี้ดูภาพไม่ได้)",
  byTitle: " · ยังไม่ได้ให้ AI ตรวจภาพ (เทียบจากชื่อภาพ)",
} as const;
