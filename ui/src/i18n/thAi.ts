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
    noTranscript: "ยังไม่มีข้อความที่ถอดเสียงไว้",
    noneFound: "AI ไม่พบช่วงที่เด่นพอจะตัดเป็นคลิป ลองบอก AI ว่าอยากได้ช่วงแบบไหน แล้วหาใหม่",
    partFailed: (from: string, to: string) => `อ่านช่วง ${from}–${to} ไม่สำเร็จ ข้ามช่วงนี้ไป`,
    rankFailed: "จัดอันดับรอบสุดท้ายไม่สำเร็จ ใช้คะแนนจากรอบแรกแทน",
    fewer: (found: number, asked: number) => `พบช่วงที่ดีพอ ${found} จาก ${asked} ช่วงที่ขอ`,
    capBackReference: "เปิดด้วยประโยคที่อ้างถึงช่วงก่อนหน้า",
    capUnfinished: "จบกลางประโยค",
    coverage: (name: string, start: string, end: string) => `ตัดจาก ${name} ${start}–${end}`,
  },
  pasted: {
    label: (n: number) => `ช่วง ${n}`,
  },
  script: {
    autoHook: (label: string) => `Hook แบบ${label}`,
    overBudget: (label: string) => `${label}: ยาวกว่าเวลาที่ตั้งไว้`,
  },
  voiceover: {
    noScript: "ยังไม่มีสคริปต์ให้แบ่งเป็นฉาก เขียนสคริปต์ก่อน",
    splitMore: (n: number) => `แบ่งบรรทัดที่ยาวเกินไปเพิ่มให้ ${n} บรรทัด`,
  },
  storyboard: {
    retakeSwap: (clean: string, other: string) => `ใช้เทคที่พูดจบสมบูรณ์ ${clean} แทนเทคที่สะดุด ${other}`,
    retakeCut: (other: string) => `ตัดเทคซ้ำ ${other} ออก`,
    noFootage: "ยังไม่มีฟุตเทจสำหรับช่วงนี้",
    highlightMissing: (beat: string, word: string) =>
      `${beat}: ไม่พบคำว่า "${word}" ในช่วงนี้ จึงไม่ได้ใส่เป็นคำเด้ง`,
    hookPrefix: "Hook บนจอ: ",
    useTitle: " — ใช้ชื่อคลิปแทน",
    tooShort: (sec: number, wanted: number) =>
      `Storyboard ยาว ${sec} วิ สั้นกว่าเรื่องที่เลือก (~${wanted} วิ) มาก — ลองให้ AI เล่าเรื่องและพากย์เสียงทับฟุตเทจแทน`,
  },
  revise: {
    wordsNotFound: (from: string, to: string) =>
      `หาคำ "${from} … ${to}" ในฉากนี้ไม่เจอ เลยยังตัดตามคำไม่ได้`,
    notShorter: (sec: number) => `ยังแก้ฉากนี้ตามที่ขอไม่ได้ ฉากยังยาว ${sec} วิ เท่าเดิม`,
    shorterTip: ' · ลองบอกคำแรกกับคำสุดท้ายที่อยากเก็บ หรือเลือกคำในฉากแล้วกด "ใช้เป็น Hook"',
    unchanged: "ฉากนี้ยังเหมือนเดิม — ",
    lengthChange: (before: number, after: number) => `ฉากนี้ ${before} วิ → ${after} วิ`,
  },
  describe: {
    minutes: (n: number) => `${n} นาที`,
    seconds: (n: number) => `${n} วินาที`,
    callTimeout: (time: string) => `AI ไม่ตอบภายใน ${time}`,
    totalTimeout: (time: string) => `ดูภาพนานเกิน ${time}`,
    mostFailed: (failed: number, total: number, reason: string) =>
      `AI ดูภาพจากคลิปไม่สำเร็จ ${failed}/${total} คลิป: ${reason}`,
    noAnswer: "AI ตอบไม่สำเร็จ",
    halted: "หยุดแล้ว",
  },
  music: {
    moods: {
      fun: "สนุก",
      chill: "ชิล",
      warm: "อบอุ่น",
      exciting: "ตื่นเต้น",
      drama: "ดราม่า",
      business: "ธุรกิจ/องค์กร",
      lofi: "lo-fi",
      calm: "เบา ๆ",
    },
    lengths: {
      any: "ทุกความยาว",
      short: "สั้น (½–2 นาที)",
      medium: "กลาง (2–10 นาที)",
    },
    licences: {
      publicDomain: "สาธารณสมบัติ ใช้ได้เลย ไม่บังคับให้เครดิต (แอปใส่เครดิตให้เพื่อความสุภาพ)",
      by: "ใช้เชิงพาณิชย์และตัดต่อได้ ต้องให้เครดิตชื่อเพลง/ผู้แต่ง/สัญญาอนุญาต (แอปใส่ในข้อความโพสต์ให้)",
      bySa: "ใช้เชิงพาณิชย์และตัดต่อได้ ต้องให้เครดิต และถ้าแจกจ่ายตัวเพลงที่ดัดแปลงต้องใช้สัญญาแบบเดียวกัน (CC BY-SA)",
      unsupported: "สัญญาอนุญาตนี้ไม่รองรับ",
    },
    musicWord: "เพลง",
    soundWord: "เสียงประกอบ",
    by: "โดย",
    from: "ที่มา:",
  },
  broll: {
    rejectText: "ไม่ใช้: มีตัวหนังสือเยอะ",
    titleHas: (name: string) => `จากชื่อภาพ: มีคำว่า ${name}`,
    titleMissing: "จากชื่อภาพ: ไม่พบชื่อที่ต้องการ",
    notChecked: "ยังไม่ได้ให้ AI ตรวจภาพ",
    onTopic: (shows: string) => `ตรงเรื่อง: ${shows}`,
    offTopic: (shows: string) => `ไม่ตรง: ${shows}`,
    usedIn: (title: string) => `เคยใช้ใน "${title}" แล้ว`,
    usedInChannel: "เคยใช้ในช่องนี้แล้ว",
    planning: "AI วางคำค้นภาพ",
    searching: (query: string, level: string, sources: string) =>
      `ค้นหา "${query}" (${level}) ใน ${sources}`,
    lookingAt: (n: number, query: string) => `AI กำลังดูภาพ ${n} ภาพ ("${query}")`,
    comparingTitles: (query: string) => `AI กำลังเทียบชื่อภาพ ("${query}")`,
    noVisionNote: "แหล่ง AI นี้ดูภาพไม่ได้ AI จึงตัดสินจากชื่อ/แท็กของภาพ",
    checkFailed: (message: string) => `AI ตรวจภาพไม่สำเร็จ (${message}) จึงเทียบชื่อภาพแทน`,
    reusedNote: "ไม่พบภาพใหม่ที่ตรงเรื่อง จึงใช้ภาพที่ช่องนี้เคยใช้แล้ว",
    aiOff: "ใช้ AI ไม่ได้ในตอนนี้",
  },
  footageLook: {
    scanning: (n: number, total: number, name: string) => `ดูภาพคลิป ${n}/${total} ${name}`,
    describing: (described: number, total: number, skipped: number, remainingSec?: number) =>
      `AI ดูภาพแล้ว ${described}/${total} คลิป${skipped > 0 ? ` · ข้าม ${skipped} คลิป (AI ไม่ตอบ)` : ""}${remainingSec !== undefined ? ` · อีกประมาณ ${remainingSec} วิ` : ""}`,
    maybeUnusable: " (ภาพอาจใช้ไม่ได้)",
    failedSome: (n: number) => `AI ดูภาพไม่ได้ ${n} คลิป จึงใช้คำอธิบายอย่างง่ายแทน`,
    failedAll: "AI ดูภาพคลิปไม่สำเร็จ ใช้คำอธิบายอย่างง่ายแทน",
    noVision:
      "แหล่ง AI ที่เลือก (Rorov AI) ยังดูภาพจากคลิปไม่ได้ จึงเดาจากชื่อไฟล์และความยาว — พิมพ์คำอธิบายคลิปเองได้ที่หน้าฟุตเทจ",
    done: "เสร็จแล้ว",
  },
} as const;
