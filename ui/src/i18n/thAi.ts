// The Thai texts of the page's AI steps (stories, hooks, writing, media steps): warnings, notes,
// coverage lines and labels they hand to the screens. A catalogue of its own beside th.ts: only
// the steps import it, and they load with the screens that run them, so the page's start never
// carries it.

export const thAi = {
  hookStyles: {
    auto: { label: "อัตโนมัติ", tip: "AI เลือกแบบที่เข้ากับเนื้อหาให้" },
    question: { label: "คำถาม", tip: "เปิดด้วยคำถามที่คนดูอยากรู้คำตอบ เลยดูจนจบ" },
    negative: {
      label: "เจ็บจี๊ด",
      tip: "เตือนสิ่งที่พลาดหรือเข้าใจผิด ให้กลัวพลาดจนเลื่อนผ่านไม่ได้ · ต้องตรงกับเนื้อหาจริง",
    },
    number: {
      label: "ตัวเลข",
      tip: "บอกทันทีว่ามีกี่ข้อหรือใช้เวลากี่นาที คนดูรู้ว่าไม่เสียเวลา · ตัวเลขต้องตรงกับเนื้อหา",
    },
    result: { label: "ผลลัพธ์ก่อน", tip: "โชว์ผลลัพธ์ก่อน แล้วค่อยเล่าว่าทำยังไง" },
    bold: { label: "ฟันธง", tip: "ประโยคฟันธงชัด ๆ ที่ชวนให้อยากฟังเหตุผล" },
    story: { label: "เล่าเรื่อง", tip: "เปิดด้วยเหตุการณ์สั้น ๆ ชวนให้อยากรู้ว่าเกิดอะไรต่อ" },
  },
  hookCheck: {
    numberMissing: "Hook แบบตัวเลขยังไม่มีตัวเลข",
    numberUnbacked: (number: string) => `ตัวเลข "${number}" ใน Hook ไม่ตรงกับเนื้อหา`,
    notQuestion: "Hook แบบคำถามยังไม่เป็นคำถาม",
    clickbait: (words: readonly string[]) => `Hook เกินจริง (${words.join(", ")})`,
    tooLong: (limit: number) => `Hook ยาวเกิน ${limit} ตัวอักษร`,
  },
  pictures: {
    clips: (n: number) => `${n} คลิป`,
    speech: (n: number) => `พูด ${n}`,
    pictures: (n: number) => `ภาพประกอบ ${n}`,
    unchecked: (n: number) => `รอตรวจ ${n}`,
    namedClip: (name: string) => `คลิป "${name}"`,
    unnamedClip: "คลิปภาพประกอบ (ไม่มีเสียงพูด)",
    seconds: (n: number) => `${n} วิ`,
    motion: {
      still: "ภาพนิ่งเกือบไม่ขยับ",
      moving: "กล้อง/วัตถุเคลื่อนไหว",
      fast: "ภาพเคลื่อนไหวเร็ว",
    },
    pictureTag: "ภาพประกอบ",
    speaker: "คนพูดหน้ากล้อง",
    speakerTag: "คนพูด",
  },
  stories: {
    retakeGap: "ช่วงนี้มีแต่เทคที่พูดซ้ำกับช่วงอื่น ใช้คลิปภาพประกอบ + ข้อความแทน",
    ownClipNote: "ใช้คลิปของคุณ: ",
    optionalReshoot: "ถ้าอยากได้เพิ่ม: ",
    coverageClips: (used: number, total: number) => `ใช้คลิปจริง ${used} จาก ${total}`,
    coverageBeats: (withMaterial: number, beats: number) =>
      `ใช้คลิปจริงของคุณ ${withMaterial} จาก ${beats} ช่วง`,
    coverageRest: "ช่วงที่เหลือใช้ข้อความบนจอ หรือให้ AI พากย์",
    thesePhrases: "ประโยคเหล่านี้",
    thisPhrase: "ประโยคนี้",
    missingShot: "ขาดภาพ: ",
  },
  footageVo: {
    coverage: (clips: number, total: number, lines: number) =>
      `ใช้คลิปจริง ${clips} จาก ${total} · AI พากย์ ${lines} บรรทัด`,
    trimmed: (dropped: number, targetSec: number) =>
      ` · ตัด ${dropped} บรรทัดให้ได้ ~${Math.round(targetSec)} วิ`,
    kindPrefix: "AI พากย์ · ",
  },
  montage: {
    paceAuto: "AI เลือก (1–5 วิ ตามอารมณ์)",
    paceEvery: (sec: number) => `ทุก ~${sec} วิ`,
    roleNarration: "อ่านบทเป็นเสียงพากย์",
    roleDirections: "บทเป็นคำกำกับภาพ",
    noScript: "ยังไม่มีบท",
    unknownClips: (n: number) => `AI อ้างคลิปที่ไม่มีในโปรเจกต์ ${n} ช็อต จึงตัดออก`,
    filledByWords: (n: number) => `AI ไม่ได้เลือกภาพให้ ${n} ช่วง จึงเลือกจากคลิปที่คำอธิบายตรงกับบทให้แทน`,
    noClips: (n: number) => `${n} ช่วงไม่มีคลิปให้ใช้ (ตอนตัดต่อจะใช้การ์ดข้อความแทน)`,
    aiFailed: (error: string) => `AI จัดภาพไม่สำเร็จ (${error}) จึงเลือกภาพจากคำอธิบายคลิปที่ตรงกับบทแทน`,
    noFootage: "ยังไม่มีคลิปภาพที่ใช้ได้กับบทนี้",
    noFootageHint: "เพิ่มฟุตเทจในขั้นฟุตเทจ แล้วให้ AI ดูภาพคลิปประกอบก่อน",
    kindPrefix: "ตามบท · ",
    untitled: "คลิปตามบท",
    shortTitle: "ตามบท",
    shotsWord: "ช็อต",
    coverage: (used: number, total: number, lines: number, shots: number, pace: string) =>
      `ใช้คลิปจริง ${used} จาก ${total} · ${lines} ช่วงตามบท · ${shots} ช็อต · ตัดภาพ${pace}`,
  },
  highlights: {
    great: "เด่นมาก",
    good: "ดี",
    fair: "พอใช้",
    kindPrefix: "ช่วงเด็ด ",
    coverage: (name: string, start: string, end: string) => `ตัดจาก ${name} ${start}–${end}`,
  },
  pasted: {
    label: (n: number) => `ช่วง ${n}`,
  },
} as const;
