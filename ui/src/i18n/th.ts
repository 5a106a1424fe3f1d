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
    badReply: "ข้อมูลที่ได้จากแอปไม่ถูกต้อง ลองใหม่อีกครั้ง",
  },
  /** The project store's refusals of documents it cannot open. */
  store: {
    invalidProject: "ไฟล์โปรเจกต์ไม่ถูกต้อง",
    invalidChannels: "ไฟล์ช่องไม่ถูกต้อง",
    newerVersion: (version: number) =>
      "ไฟล์นี้มาจากแอปเวอร์ชันใหม่กว่า (schema " + version + ") อัปเดตแอปก่อนเปิด",
  },
  /** What the AI settings commands refuse with (the fake back end uses the same words). */
  aiSettings: {
    badModel: "ชื่อโมเดลไม่ถูกต้อง",
    badEffort: "ไม่รู้จักระดับการคิดนี้",
    rorovModelOnly: "Rorov AI ใช้ได้เฉพาะ GPT-6 Luna",
    unknownMode: (mode: string) => `ไม่รู้จักโหมด ${mode}`,
    notBrain: (provider: string) => `${provider} ไม่ใช่ผู้ให้บริการสมอง AI`,
    unknownSource: (source: string) => `ไม่รู้จักแหล่ง AI ${source}`,
    unknownRole: (role: string) => `ไม่รู้จักประเภทงาน ${role}`,
    keyTestBrowser: "ทดสอบ key ได้เฉพาะในแอป Zorvik",
    keyTestNoKey: (label: string) => `ยังไม่ได้บันทึก key ของ ${label}`,
  },
  /** The local agents outside the app. */
  localAgents: {
    note: "เปิดในเบราว์เซอร์: ตรวจเครื่องได้เฉพาะในแอป Zorvik",
    test: "ทดสอบ AI ในเครื่องได้เฉพาะในแอป Zorvik",
    install: "ติดตั้งได้เฉพาะในแอป Zorvik",
    login: "เข้าสู่ระบบได้เฉพาะในแอป Zorvik",
    unknownTool: (tool: string) => `ไม่รู้จัก AI ในเครื่อง ${tool}`,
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
