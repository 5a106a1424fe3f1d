// The Thai texts of the tools the screens run: model calls of the page's JSON tasks, the cut
// tools, the b-roll search and automatic pick, speech-to-text model names, and the refusals of
// the AI settings and local agents (the fake back end answers with the same words). A catalogue
// of its own beside th.ts: the screens that run these tools load it, never the page's start.

export const thTools = {
  /** Model calls of the page's JSON tasks. */
  aiTasks: {
    callFailed: "เรียก AI ไม่สำเร็จ ลองอีกครั้ง",
  },
  /** The cut tools: their refusals (`not_found`, `not_ready`, `invalid_request`), jobs and toasts. */
  cut: {
    noClip: "ไม่พบคลิปนี้ในโปรเจกต์",
    noBoard: "คลิปนี้ยังไม่มี Storyboard จากฟุตเทจ",
    noSpeech: "ยังโหลดคำพูดของฟุตเทจไม่ได้ ลองใหม่อีกครั้ง",
    badTarget: "ความยาวที่ต้องการต้องมากกว่า 0 วินาที",
    trimDone: "AI ตัดให้สั้นลงแล้ว",
    smoothDone: "AI ตัดให้ลื่นแล้ว",
    trimJob: "AI ตัดให้สั้นลง · ",
    smoothJob: "AI ตัดให้ลื่น · ",
    aiDeleteJob: "AI ดูคำอย่าง แบบ / คือ · ",
    aiDeleteNone: "AI ดูแล้ว ไม่มีคำที่ควรลบ",
    aiDeleted: (n: number) => `AI ลบ ${n} จุดแล้ว`,
    restored: "เอาคำกลับแล้ว",
    restoredSentence: "เอาประโยคกลับแล้ว",
    restoredAll: (n: number) => `เอากลับทั้งหมด ${n} จุดแล้ว`,
    coldOpenOn: "ยกประโยค Hook มาเปิดคลิปแล้ว",
    coldOpenOff: "เอาประโยคเปิดคลิปออกแล้ว",
  },
  /** The automatic b-roll pick: its refusals (`no_results`, `timeout`) and notes. */
  autoBroll: {
    planning: "AI วางคำค้นภาพ",
    noResults: "ไม่พบคลิปที่เข้ากับ",
    timeout: "การเชื่อมต่อช้าเกินไป ลองใหม่อีกครั้ง",
    ownUsedUp: "คลิปของคุณใช้ครบ 2 ครั้งแล้ว",
    ownAiNoMatch: "AI ดูคลิปของคุณแล้ว ไม่ตรงกับช่วงนี้",
    ownNoMatch: "คลิปของคุณไม่ตรงกับช่วงนี้",
    ownMatched: "คำอธิบายคลิปของคุณตรงกับช่วงนี้",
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
