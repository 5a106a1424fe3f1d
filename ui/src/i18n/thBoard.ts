// Thai texts of the story and storyboard steps and their preview players. Only those screens and
// their engines import this file, so the page's start does not carry it.

export const thBoard = {
  player: {
    mattePreparing: "กำลังเตรียมตัวอย่าง Matte",
    matteFailed: "ทำตัวอย่าง Matte ไม่สำเร็จ",
    matteNone: "Matte: คนพูดอยู่หน้า (แสดงผลจริงตอนตัดต่อ)",
    matteReady: "Matte · ตัวอย่างจริง",
    matteRunning: (pct: number) => `กำลังทำตัวอย่าง Matte ${pct}%`,
    matteWaiting: "Matte · รอทำตัวอย่าง",
    matteError: "ทำตัวอย่าง Matte ไม่ได้",
    matteSummary: (ready: number, total: number) => `ตัวอย่าง Matte พร้อม ${ready}/${total}`,
    matteSummaryRunning: (pct: number, message: string) => ` — กำลังทำ ${pct}% · ${message}`,
    matteSummaryError: (message: string) => ` — ผิดพลาด: ${message || "ทำไม่สำเร็จ"}`,
    matteRetry: "ลองใหม่",
    matteRetryAria: "ลองทำตัวอย่าง Matte ใหม่",
    playScene: "เล่นฉากนี้",
    stopScene: "หยุดฉากนี้",
    playClip: "เล่นทั้งคลิป",
    stopClip: "หยุดคลิป",
    proxyBuilding: (done: number, total: number, pct: number) =>
      `เตรียมไฟล์ตัวอย่าง ${done}/${total} · ${pct}%`,
    fromOriginal: "เล่นจากไฟล์ต้นฉบับ",
    fromOriginalTip:
      "ไฟล์ตัวอย่างของคลิปนี้ยังไม่พร้อม ตอนนี้เล่นจากไฟล์ต้นฉบับจึงอาจกระตุก โดยเฉพาะไฟล์ 4K / HEVC หรือไฟล์บนไดรฟ์เครือข่าย พร้อมเมื่อไหร่จะสลับให้เองโดยเล่นต่อจากจุดเดิม คลิปที่ export ใช้ไฟล์ต้นฉบับเสมอ",
    music: (name: string) => `เพลง: ${name}`,
    musicTip: "เพลงเบาลงตอนพูด",
    noMusic: "ไม่มีเพลง",
    sceneButton: (label: string, at: string) => `ไปที่ฉาก ${label} (${at})`,
    seekValue: (at: string, total: string) => `${at} จาก ${total}`,
    seekScene: (label: string) => ` · ฉาก ${label}`,
    pickLabel: (label: string) => `แตะบนภาพ: ${label}`,
    pickDefault: "แตะบนภาพเพื่อเลือกจุดที่จะซูมเข้าไป",
    pickCaptionDefault: "แตะจุดที่อยากซูมเข้าไป",
    broll: "B-roll",
  },
} as const;
