// Every Thai text the page shows or rejects with, written once. Screens and the bridge import
// from here so that a wording change touches one line.

export const th = {
  app: {
    name: "Zorvik",
  },
  errors: {
    fallback: "ทำรายการไม่สำเร็จ ลองใหม่อีกครั้ง",
    plainTextFallback: "เกิดข้อผิดพลาด",
    browserAi: "เรียก AI ได้เฉพาะในแอป Zorvik",
    cancelled: "ยกเลิกแล้ว",
    jobCancelled: "ยกเลิกงานแล้ว",
    notDesktop: "ใช้ได้ในแอปบนเครื่อง",
    notDesktopVoicePreview: "ฟังตัวอย่างได้ในแอปบนเครื่อง",
    appOnly: "ใช้ได้เฉพาะในแอป",
    blankSecret: "ยังไม่ได้ใส่ key",
    emptySearch: "พิมพ์คำค้นหาก่อน",
    noPexelsKey: "ยังไม่มี key ของ Pexels — ใส่ได้ที่ ตั้งค่า → แหล่ง AI (ฟรี)",
    noPixabayKey: "ยังไม่มี key ของ Pixabay — ใส่ได้ที่ ตั้งค่า → แหล่ง AI → B-roll (ฟรี)",
    browserOpenFailed: "เปิดเบราว์เซอร์ไม่ได้ ตรวจอินเทอร์เน็ตแล้วลองอีกครั้ง",
  },
  history: {
    titleEdit: "แก้ชื่อโปรเจกต์",
  },
  stt: {
    modelTurboCompressed: "Large v3 Turbo (บีบอัด)",
    modelTurboFull: "Large v3 Turbo (ตัวเต็ม)",
  },
  broll: {
    styles: {
      real: "ภาพจริง",
      animation: "แอนิเมชัน",
      vector: "เวกเตอร์",
      illustration: "ภาพวาด",
    },
    shareAlikeNote: "งานที่ดัดแปลงต้องเผยแพร่ด้วยสัญญาอนุญาตแบบเดียวกัน",
    publicDomainNote: "สาธารณสมบัติ ใช้ได้เลย (แอปใส่เครดิตให้เพื่อความสุภาพ)",
    freeLicencePrefix: "ฟรี (",
    freeLicenceSuffix: ")",
    freeLicenceNote: "ใช้ฟรีรวมถึงเชิงพาณิชย์ ไม่บังคับให้เครดิต (แอปใส่เครดิตให้เพื่อความสุภาพ)",
  },
} as const;
