// The Thai texts of the edit requests after a render (the plan's lines, the jobs and their
// messages), the render versions, and the clip review's checks and score. A catalogue of its own:
// only the render step and the review load it.

const q = (text: string) => `“${text}”`;

export const thRevise = {
  quote: q,
  sceneName: (n: number, beat: string) => (beat ? `ฉาก ${n} (${beat})` : `ฉาก ${n}`),
  thisScene: "ฉากนี้",
  lines: {
    removeSfx: (what: string) => `เอา${what}ออก`,
    changeSfx: (what: string, sound: string) => `เปลี่ยน${what} เป็น ${sound}`,
    oneCue: (sound: string, time: string) => `เสียง${q(sound)} ที่ ${time}`,
    groupCues: {
      whooshes: (n: number) => `เสียงตอนเปลี่ยนฉาก ${n} จุด`,
      pops: (n: number) => `เสียงป๊อปตอนคำเด้ง ${n} จุด`,
      placed: (n: number) => `เสียงที่วางในฉาก ${n} จุด`,
    } as Record<string, (n: number) => string>,
    sfxOff: "ปิดเสียงประกอบทั้งคลิป",
    sfxOn: "เปิดเสียงประกอบกลับมา",
    density: (from: string, to: string) =>
      `ปริมาณเสียงประกอบ ${from} → ${to} (มีผลตอนกด “ให้ AI ใส่เสียงให้” ที่ Storyboard — เสียงที่ใส่แล้วไม่ถูกแตะ)`,
    tightness: (from: number, to: number, name: string) => `ความกระชับ ${from} → ${to} (${name})`,
    removeScene: (scene: string) => `ตัด${scene}ออก`,
    moveScene: (scene: string, to: number) => `ย้าย${scene} ไปเป็นฉากที่ ${to}`,
    moveLines: (n: number, scene: string, quotes: string, where: string) =>
      `ย้าย ${n} ประโยคจาก${scene} ${quotes} ${where}`,
    toOpening: "ไปเปิดคลิป",
    toPosition: (to: number) => `ไปเป็นฉากที่ ${to}`,
    cover: (lines: string, accents: string) =>
      `เปลี่ยนข้อความปกเป็น ${lines}` + (accents ? ` (เน้น ${accents})` : ""),
    hook: (text: string) => `เปลี่ยนข้อความ Hook เป็น ${text}`,
    intro: (on: boolean) => (on ? "ใส่ Intro" : "ไม่ใส่ Intro"),
    outro: (on: boolean) => (on ? "ใส่ Outro" : "ไม่ใส่ Outro"),
    logo: (on: boolean) => (on ? "ใส่โลโก้" : "เอาโลโก้ออก"),
    musicNone: "ไม่ใส่เพลง",
    musicChannel: "ใช้เพลงของช่อง",
    musicMood: (mood: string) =>
      `เปลี่ยนเพลงเป็นอารมณ์ ${mood} — AI เสนอเพลงให้ แล้วคุณกดเลือกเองที่ ตกแต่ง → เพลง`,
    subtitles: (on: boolean) => (on ? "เปิดซับทั้งคลิป" : "ปิดซับทั้งคลิป"),
    zoom: (on: boolean) => (on ? "เปิดซูมตามจังหวะพูดทุกฉาก" : "ปิดซูมตามจังหวะพูดทุกฉาก"),
    addZoomPoint: (scene: string, kind: string, amount: string, at: string, sec: string) =>
      `เพิ่มจุดซูมใน${scene}: ${kind} ${amount}× ที่วินาที ${at} นาน ${sec} วิ`,
    clearZoomPoints: (scene: string) => `ลบจุดซูมที่ตั้งเองใน${scene}`,
    transitionsChannel: "ทรานสิชันตอนเปลี่ยนฉาก: ใช้ค่าของช่อง",
    transitionsOff: "ไม่ใส่ทรานสิชันตอนเปลี่ยนฉาก (ตัดภาพตรง ๆ)",
    transitionsStyle: (label: string) => `ทรานสิชันตอนเปลี่ยนฉาก: ${label}`,
    transitionRemove: (scene: string, time: string) => `เอาทรานสิชันตอนเข้า${scene} (${time}) ออก`,
    transitionChange: (scene: string, time: string, label: string) =>
      `เปลี่ยนทรานสิชันตอนเข้า${scene} (${time}) เป็น ${label}`,
    editVoLine: (scene: string, text: string) =>
      `แก้บทพากย์${scene} เป็น ${text} (สร้างเสียงพากย์บรรทัดนี้ใหม่)`,
    reviseScene: (scene: string, text: string) => `ให้ AI แก้${scene}: ${text}`,
    popupsOn: "ใส่คำเด่น (คำสำคัญเด้งขึ้นจอ)",
    popupsOff: "เอาคำเด่นออกทั้งคลิป",
    addKeyword: (text: string, word: string, scene: string) =>
      `เพิ่มคำเด่น ${text} ตอนพูดว่า ${word} ใน${scene}`,
    removeKeyword: (text: string, time: string) => `เอาคำเด่น ${text} (${time}) ออก`,
    setEmoji: (emoji: string, text: string, at: "before" | "after" | undefined) =>
      `ใส่อีโมจิ ${emoji} ที่คำเด่น ${text}` +
      (at === "after" ? " (หลังคำ)" : at === "before" ? " (ก่อนคำ)" : ""),
    removeEmoji: (text: string) => `เอาอีโมจิออกจากคำเด่น ${text}`,
    coldOpenOn: (exists: boolean, from: string | null) =>
      `${exists ? "เปลี่ยน" : "ยก"}ประโยค Hook มาเปิดคลิป` +
      (from ? ` จาก${from}` : " (ประโยคที่ดึงคนดูที่สุด)") +
      " — ประโยคเดิมยังเล่นที่ฉากของมัน",
    coldOpenOff: "เอาประโยค Hook ที่ยกมาเปิดคลิปออก (ฉากเดิมยังอยู่)",
    unsupported: (reason: string) => `ทำให้ไม่ได้: ${reason}`,
  },
  densities: { low: "น้อย", normal: "ปกติ", full: "จัดเต็ม" } as Record<string, string>,
  transitionStyles: { subtle: "เบา ๆ", energetic: "จัดเต็ม" } as Record<string, string>,
  zoomKinds: {
    punch: "ซูมกระแทก",
    in: "ค่อย ๆ ซูมเข้า",
    out: "ค่อย ๆ ซูมออก",
    inout: "ซูมเข้าแล้วกลับ",
  } as Record<string, string>,
  jobs: {
    plan: (title: string) => `AI วางแผนแก้คลิป · ${title}`,
    apply: (title: string) => `ปรับคลิปตามที่ขอ · ${title}`,
    keeping: "เก็บเวอร์ชันเดิมไว้",
    reviseScene: (i: number, n: number) => `AI แก้ฉาก ${i}/${n}`,
    voicing: (n: number) => `สร้างเสียงพากย์ใหม่ ${n} บรรทัด`,
    voiceFailed: "สร้างเสียงพากย์ใหม่ไม่สำเร็จ",
    voiceFailedHint: "ดูที่ Storyboard กดปุ่มสร้างเสียงพากย์ที่ยังขาด แล้วกดตัดต่อใหม่อีกครั้ง",
    musicPick: "เลือกเพลงใหม่ที่ ตกแต่ง → เพลง แล้วกดตัดต่อต่อได้เลย",
    applied: (n: number, ratios: string) => `ปรับ ${n} อย่างแล้ว · กำลังตัดต่อใหม่ ${ratios}`,
    blankRequest: "พิมพ์ว่าอยากแก้อะไรก่อน",
    noClip: "ไม่พบคลิปนี้ในโปรเจกต์",
    notReady: "คลิปนี้ยังไม่มี Storyboard หรือบทพากย์ให้แก้",
  },
  versions: {
    reRender: "ตัดต่อใหม่",
    restoredFrom: (n: number) => `กลับไปใช้เวอร์ชัน ${n}`,
    label: (n: number, when: string) => `เวอร์ชัน ${n} · ${when}`,
  },
} as const;
