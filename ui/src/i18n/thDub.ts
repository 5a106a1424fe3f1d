// The Thai texts of dubbing, voices, link import and the music and sound sources. A catalogue of
// its own: only the screens that dub, voice, import links or pick music load it.

export const thDub = {
  /** Link import, voices and music outside the app use the same words as the back end. */
  link: {
    unknownSource: "ลิงก์",
    invalid: "ลิงก์ไม่ถูกต้อง วางลิงก์คลิปที่ขึ้นต้นด้วย https:// เช่นลิงก์ YouTube หรือ TikTok",
    phases: {
      tool: "เตรียมตัวดาวน์โหลด",
      info: "อ่านข้อมูลคลิป",
      download: "ดาวน์โหลด",
      merge: "รวมภาพและเสียง",
      done: "เสร็จแล้ว",
    } as Record<string, string>,
  },
  musicFake: {
    blankQuery: "พิมพ์คำค้นหา หรือเลือกอารมณ์เพลงก่อน",
    licenseRefused: "เพลงนี้ใช้สัญญาอนุญาตที่ไม่อนุญาตให้ใช้เชิงพาณิชย์หรือดัดแปลง จึงไม่เพิ่มให้",
    artist: (n: number) => `ศิลปิน ${n}`,
    recorder: (n: number) => `ผู้อัด ${n}`,
  },
  geminiVoices: {
    Orus: "เสียงผู้ชาย หนักแน่น มั่นใจ",
    Kore: "เสียงผู้หญิง ชัด สดใส",
    Charon: "เสียงผู้ชาย นุ่ม เล่าเรื่อง",
    Aoede: "เสียงผู้หญิง อบอุ่น เป็นกันเอง",
  } as Record<string, string>,
  dub: {
    unsupported: (lang: string) => `ไม่รองรับภาษา ${lang}`,
    noElevenlabs: (thaiName: string) => `ElevenLabs ยังพากย์ภาษา${thaiName}ไม่ได้ เลือกเสียง Gemini แทน`,
    noTranslation: 'ยังไม่มีคำแปลให้พากย์ กด "แปลบท" ก่อน',
    missingLine: (id: string) => `ไม่ได้เสียงของท่อน ${id}`,
    synthAll: (n: number) => `สร้างเสียงพากย์ ${n} ท่อน`,
    synthOne: (i: number, n: number) => `สร้างเสียงพากย์ ${i}/${n} ท่อน`,
    mixing: "รวมเสียงพากย์เป็นแทร็กเดียว",
    segment: (n: number) => `ท่อน ${n}`,
    tooLong: "ยาวกว่าเวลาเดิม (จะเร่งเสียง/เลื่อนเข้าช่วงเงียบ)",
    missingTerms: (terms: string) => `ไม่มีคำ ${terms}`,
    notes: {
      tempo: (n: number) => `เร่งเสียง ${n} ท่อน`,
      slip: (n: number) => `เลื่อนเข้าช่วงเงียบ ${n} ท่อน`,
      fast: (n: number) => `${n} ท่อนเร็วกว่า 1.25 เท่า (ลองย่อคำแปล)`,
      cut: (n: number) => `ตัดท้าย ${n} ท่อนที่ยาวเกิน (ย่อคำแปลแล้วสร้างใหม่)`,
    },
    clipFallback: "คลิป",
  },
  voice: {
    error: "เกิดข้อผิดพลาดเกี่ยวกับเสียงพากย์ ลองใหม่อีกครั้ง",
    thaiStyle: (tones: string) => `พูดภาษาไทยน้ำเสียง${tones} ชัดเจน เหมือนผู้บรรยายวิดีโอ จังหวะเป็นธรรมชาติ`,
    costHint: (baht: string) => `≈ ฿${baht} ต่อเสียงพากย์ 1 นาที`,
    providers: { elevenlabs: "ElevenLabs", gemini: "Gemini" } as Record<string, string>,
  },
  music: {
    tempos: { slow: "ช้า", medium: "ปานกลาง", fast: "เร็ว" } as Record<string, string>,
    blankQuery: "พิมพ์คำค้นหา หรือเลือกอารมณ์เพลงก่อน",
    licenseRefused: "เพลงนี้ใช้สัญญาอนุญาตที่ไม่อนุญาตให้ใช้เชิงพาณิชย์หรือดัดแปลง จึงไม่เพิ่มให้",
    status: {
      clip: (label: string) => `คลิปนี้ใช้ “${label}”`,
      aiMood: (mood: string) => ` · AI เลือกตามอารมณ์ “${mood}”`,
      channel: (label: string) => `ใช้เพลงของช่องสลับกันอัตโนมัติ · คลิปนี้ได้ “${label}”`,
      none: "คลิปนี้ไม่ใส่เพลง",
      missing: "เพลงที่เลือกไว้ไม่อยู่ในรายการของช่องแล้ว",
      missingUse: (label: string) => ` · ใช้ “${label}” ของช่องแทน`,
      missingNone: " · คลิปนี้จะไม่มีเพลง",
      empty: "ช่องนี้ยังไม่มีเพลง หรือปิดเพลงประกอบไว้ · เลือกเพลงให้คลิปนี้ หรือค้นหาเพลงฟรีได้เลย",
    },
    reasons: {
      mood: (words: string) => `ตรงอารมณ์: ${words}`,
      tempo: (label: string) => `จังหวะ${label}`,
      instrumental: "ไม่มีเสียงร้อง (ไม่แย่งเสียงพูด)",
      length: (mss: string) => `ยาว ${mss}`,
      loops: " (สั้นกว่าคลิป จะวนเพลง)",
      search: (word: string) => `ผลค้นหา “${word}”`,
    },
    beat: {
      noSource: "ยังไม่มีคลิปภาพที่ใช้ได้ เพิ่มฟุตเทจก่อน",
      noGrid: "หาจังหวะในเพลงนี้ไม่เจอ ตัดภาพเป็นจังหวะเท่า ๆ กันแทน",
      noSong: "ยังไม่ได้เลือกเพลง ตัดภาพทุก 1 วินาทีไปก่อน เลือกเพลงแล้วกดตัดใหม่อีกครั้ง",
      songShort: (n: number) => `เพลงยาว ${n} วินาที คลิปจึงสั้นกว่าที่ตั้งไว้`,
      fewPictures: (n: number) => `ฟุตเทจมีภาพไม่ซ้ำพอสำหรับราว ${n} วินาที คลิปจึงสั้นกว่าที่ตั้งไว้`,
      hook: "HOOK",
      beat: "บีต",
    },
  },
} as const;
