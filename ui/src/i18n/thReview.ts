// The Thai texts of the transcript review and clean-up: why a word is not heard, the list of what
// was cut, the suggestions of fillers and retakes, and the replies of the AI clean-up steps. A
// catalogue of its own: only the storyboard's word tools load it.

export const thReview = {
  /** Who made a manual cut. */
  by: {
    me: "ลบเอง",
    filler: "คำติดปาก",
    retake: "เทคซ้ำ",
    ai: "AI ดูบริบท",
  } as Readonly<Record<string, string>>,
  kinds: {
    filler: "เสียง เอ่อ/อืม",
    stutter: "พูดซ้ำทันที",
    smooth: "AI ตัดให้ลื่น",
    sentence: "AI ตัดประโยค",
    manual: "ลบในข้อความ",
    other: "ตัดออก",
  } as Readonly<Record<string, string>>,
  noWordsSound: "เสียงอือ/อ้า (ไม่มีคำ)",
  summary: {
    words: (n: number) => `ตัดคำ ${n} จุด`,
    pauses: (n: number, sec: number) => `ช่วงเงียบ ${n} จุด (${sec} วิ)`,
    sentences: (n: number) => `${n} ประโยค`,
    nothing: "ไม่มีอะไรถูกตัด",
  },
  estimate: (before: string, after: string, cut: number, cuts: number) =>
    `${before} → ${after} (ตัด ${cut} วิ, ${cuts} จุด)`,
  suggest: {
    stutter: "พูดซ้ำทันที",
    filler: "เสียง เอ่อ/อืม",
    deadAir: "เสียงไม่มีคำ",
    none: "AI ดูแล้ว ไม่มีคำที่ควรลบ",
    found: (n: number) => `AI ลบ ${n} จุดแล้ว`,
    fillers: (n: number) => ` · คำติดปาก ${n}`,
    repeats: (n: number) => ` · พูดซ้ำ ${n}`,
    whisperHint: "ไม่พบ · Whisper ไม่เขียน เอ่อ/อืม — ลอง ElevenLabs Scribe",
  },
  retakes: {
    take: (quote: string) => `เทคซ้ำ · เก็บรอบ ${quote}`,
    restart: (quote: string) => `เริ่มแล้วพูดใหม่ · เก็บรอบ ${quote}`,
    redo: 'พูดว่า "เอาใหม่"',
    repeat: (again: string) => `พูดซ้ำ · เก็บรอบหลัง “${again}”`,
    inScene: (n: number) => ` ในฉาก ${n}`,
  },
  smooth: {
    nothing: "ไม่มีคำติดปากหรือประโยคซ้ำที่ต้องให้ AI ตัดสินใจครับ",
    fillerLabel: "คำติดปาก",
    repeatLabel: "พูดซ้ำ",
  },
  trim: {
    fitMore: "ตัดเพิ่มให้ได้ความยาวที่ตั้งไว้",
  },
  recognitionSample: "โอเค คือแบบ เราก็แบบ อื้ม ทำอะไรแบบนี้ใช่ป่ะ เออ แบบว่า",
  recognitionTopic: " เรื่องของ ",
  recognitionEnd: " ครับ",
} as const;
