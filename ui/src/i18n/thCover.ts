// Thai texts of the cover tools, the cover panels and designer, and the card editor. Only those
// screens and their engines import this file, so the page's start does not carry it.

export const thCover = {
  frames: {
    blurry: "ภาพเบลอ / ขยับ",
    dark: "มืดไป",
    bright: "สว่างไป",
    noPerson: "ไม่เห็นคน",
    textOnFace: "ข้อความทับหน้า",
  },
  layers: {
    newText: "พิมพ์ข้อความ",
    line1: "หัวข้อบรรทัด 1",
    line2: "บรรทัด 2",
  },
  saved: {
    defaultName: "แม่แบบของฉัน",
    copy: (name: string) => `${name} (สำเนา)`,
  },
  file: {
    defaultName: "แม่แบบปก",
    importedName: "แม่แบบที่นำเข้า",
    tooBig: "ไฟล์ใหญ่เกินไป (เกิน 8 MB)",
    notJson: "ไฟล์นี้ไม่ใช่ JSON — เลือกไฟล์แม่แบบปกที่ส่งออกจาก Zorvik",
    notTemplate: "ไม่ใช่ไฟล์แม่แบบปกของ Zorvik",
    newer: "แม่แบบนี้มาจาก Zorvik รุ่นใหม่กว่า — อัปเดตแอปก่อน",
    incomplete: "ไฟล์แม่แบบไม่ครบ (ไม่มีส่วนหัวข้อ)",
    unreadable: "อ่านแม่แบบไม่ได้",
  },
};
