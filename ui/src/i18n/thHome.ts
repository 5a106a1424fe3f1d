// The Thai texts of the home screen and of the AI readiness panel (which the settings, the
// onboarding guide and the one-click start show too). A catalogue of its own: the home screen
// loads on demand, so the page's start never carries these texts.

export const thHome = {
  header: {
    channel: (name: string) => `ช่อง · ${name}`,
    title: "วันนี้จะทำคลิปเรื่องอะไรดีครับ",
    checking: "กำลังตรวจ AI…",
    ready: "AI ว่าง พร้อมทำงาน",
    notReady: "ยังไม่ได้ตั้งค่า AI",
    goSetup: "ไปตั้งค่า AI",
  },
  loadFailed: "เปิดข้อมูลโปรเจกต์ไม่ได้ การแก้ไขครั้งนี้จะไม่ถูกบันทึก",
  guide: {
    progress: (n: number) => `แนะนำการใช้งาน · ทำไปแล้ว ${n} จาก 5`,
    remaining: (names: string[]) => `ที่เหลือ: ${names.join(" · ")}`,
    resume: "ทำต่อ",
    hide: "ซ่อน",
    hideTitle: 'เปิดใหม่ได้ที่ ตั้งค่า › ทั่วไป › "เริ่มแนะนำใหม่"',
  },
  start: {
    heading: "เริ่มโปรเจกต์ใหม่",
    modes: {
      voiceover: {
        title: "เริ่มจากสคริปต์",
        description:
          "วางบทของคุณ ให้ AI เขียน หรือผสมกันทีละช่วง แล้ว AI ทำเสียงพากย์และหาภาพทีละฉาก ใส่คลิปของคุณหรือพูดเองบางฉากก็ได้",
      },
      footage: {
        title: "มีฟุตเทจแล้ว",
        description:
          "ลากโฟลเดอร์คลิปเข้ามา จะพูดหน้ากล้องหรือเป็นคลิปภาพไม่มีเสียงพูดก็ได้ AI ดูทุกไฟล์แล้วเสนอเรื่อง (เลือกให้ AI พากย์ทับภาพได้ในโปรเจกต์)",
      },
      longform: {
        title: "ตัดจากคลิปยาว",
        description: "ไลฟ์ พอดแคสต์ หรือสัมมนา ให้ AI หาช่วงเด็ดมาทำเป็นคลิปสั้นหลายตัว",
      },
    },
  },
  newProject: {
    title: "โปรเจกต์ใหม่",
    name: "ชื่อโปรเจกต์",
    create: "สร้าง",
    cancel: "ยกเลิก",
  },
  recent: {
    title: "โปรเจกต์ล่าสุด",
    seeAll: "ดูทั้งหมด",
    collapse: "ย่อ",
    none: "ยังไม่มีโปรเจกต์",
    firstClip: "ทำคลิปแรก",
    seeSample: "ดูตัวอย่าง",
    tileLabel: (title: string, status: string) => (status ? `${title} · ${status}` : title),
    transcribeInterrupted: "ถอดเสียงค้างไว้ เพราะปิดแอประหว่างทำ · เปิดโปรเจกต์เพื่อถอดต่อ",
  },
  readiness: {
    title: "ความพร้อมของ AI",
    rows: { ai: "เขียนบท", voice: "เสียงพากย์ AI", stt: "ถอดเสียง" },
    checking: "กำลังตรวจ…",
    ready: "พร้อม",
    cancel: "ยกเลิก",
    downloadSized: (mb: number) => `โหลดตัวถอดเสียงฟรี (${mb.toLocaleString("th-TH")} MB)`,
    download: "โหลดตัวถอดเสียงฟรี",
    retry: "โหลดไม่สำเร็จ ลองใหม่",
    downloading: (pct: number) => `กำลังโหลดตัวถอดเสียง ${pct}%`,
    downloadFailed: "ดาวน์โหลดไม่สำเร็จ ลองใหม่ที่ ตั้งค่า › ถอดเสียง",
    setupAi: "ตั้งค่าคนเขียนบท",
    setupVoice: "ใส่ key เสียง AI",
    aiHelp: "ใช้ Claude หรือ ChatGPT ที่คุณมีอยู่ เลือกด้านล่าง หรือที่ ตั้งค่า › AI",
    voiceHelpBefore: "ใส่ key ของ ElevenLabs ได้ทั้งเสียงพากย์ AI และถอดเสียงที่แม่นกว่า ขอ key ได้ที่ ",
    voiceHelpAfter: " (มีแพ็กเกจฟรีให้ลอง)",
    elevenLabsSite: "elevenlabs.io",
    elevenLabsUrl: "https://elevenlabs.io/",
  },
} as const;
