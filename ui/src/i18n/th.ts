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
    notReady: "ยังโหลดข้อมูลไม่เสร็จ",
  },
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
  /** The Rorov account: the state's error texts, the account chip and the mock's refusals. */
  account: {
    statusFailed: "อ่านสถานะบัญชี Rorov ไม่สำเร็จ",
    refreshFailed: "อ่านสถานะบัญชีไม่สำเร็จ",
    startFailed: "เริ่มเข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง",
    signInFailed: "เข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง",
    timedOut: "หมดเวลาเข้าสู่ระบบแล้ว (เกิน 10 นาที) กดเข้าสู่ระบบด้วย Google อีกครั้ง",
    signOutFailed: "ออกจากระบบไม่สำเร็จ ลองใหม่อีกครั้ง",
    devSignInFailed: "ล็อกอินทดสอบไม่สำเร็จ",
    mockExpired: "หมดเวลาเข้าสู่ระบบแล้ว กดเข้าสู่ระบบด้วย Google อีกครั้ง",
    endpointRefused: "ที่อยู่เซิร์ฟเวอร์ต้องขึ้นต้นด้วย https:// (หรือ http://localhost สำหรับทดสอบในเครื่อง)",
    chipSignIn: "เข้าสู่ระบบ",
    chipSignInAgain: "เข้าสู่ระบบอีกครั้ง",
    chipDeviceSignedOut: "ออกจากระบบในเครื่องนี้แล้ว",
    chipSessionExpired: "เซสชันหมดอายุ",
    chipWaiting: "รอยืนยันในเบราว์เซอร์…",
    chipWithGoogle: "ด้วยบัญชี Google",
    accountFallback: "บัญชี Velquorin",
    menuLabel: "เมนูบัญชี",
    manage: "จัดการบัญชี",
    signOut: "ออกจากระบบ",
    testServer: "เซิร์ฟเวอร์ทดสอบ",
    avatarLabel: (name: string) => "รูปบัญชีของ " + name,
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
