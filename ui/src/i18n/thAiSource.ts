// The Thai texts of the AI source card, its key rows and guides, the voice readiness banner and
// the local agent setup. A catalogue of its own beside th.ts: the settings screen and the voice
// cards load on demand, so the page's start never carries these texts.

export interface KeyGuide {
  title: string;
  /** The provider's page where keys are made. */
  url: string;
  /** Short site label of the button "เปิด <site>". */
  site: string;
  cost: string;
  warning?: string;
  steps: readonly string[];
  /** How a valid key begins. */
  keyHint?: string;
}

const SAVE_STEP = 'กลับมาที่ Zorvik วาง key ในช่องด้านล่าง แล้วกด "บันทึก"';
const COPY_STEP = "คัดลอก key เก็บไว้ทันที (บางเว็บแสดง key ให้ดูครั้งเดียว)";

/** One guide per key provider (the guide reads it by `KeyProvider`, so none can be missing). */
export const KEY_GUIDES = {
  elevenlabs: {
    title: "ขอ key ของ ElevenLabs",
    url: "https://elevenlabs.io/app/settings/api-keys",
    site: "elevenlabs.io",
    cost: "มีแพ็กเกจฟรีให้ลองใช้ จ่ายตามแพ็กเกจรายเดือนของ ElevenLabs",
    steps: [
      "เปิดเว็บ ElevenLabs แล้วสมัครหรือเข้าสู่ระบบ",
      'ไปที่ API Keys แล้วกด "Create API Key" เปิดสิทธิ์ Speech to Text, Text to Speech และอ่านรายชื่อเสียง (Voices: Read)',
      COPY_STEP,
      SAVE_STEP,
    ],
    keyHint: "key ของ ElevenLabs มักขึ้นต้นด้วย sk_",
  },
  pexels: {
    title: "ขอ key ของ Pexels",
    url: "https://www.pexels.com/api/",
    site: "pexels.com",
    cost: "ฟรี (ช่วยให้เครดิตช่างภาพเมื่อใช้ฟุตเทจ)",
    warning:
      "ตอนนี้ Pexels ประกาศหยุดออก key ใหม่ชั่วคราว ถ้ายังขอไม่ได้ ข้ามไปก่อนได้ B-roll ไม่บังคับ ใช้คลิปของคุณเองหรือข้อความบนจอแทนได้",
    steps: [
      "เปิดเว็บ Pexels แล้วสมัครหรือเข้าสู่ระบบ",
      'กด "Your API Key" กรอกเหตุผลสั้น ๆ ว่าใช้หาภาพประกอบคลิป แล้วขอ key',
      COPY_STEP,
      SAVE_STEP,
    ],
  },
  pixabay: {
    title: "ขอ key ของ Pixabay",
    url: "https://pixabay.com/api/docs/",
    site: "pixabay.com",
    cost: "ฟรี (ค้นได้ 100 ครั้งต่อนาที แอปจำผลค้นหาไว้ 24 ชม. ตามเงื่อนไขของ Pixabay)",
    steps: [
      "เปิดเว็บ Pixabay แล้วสมัครหรือเข้าสู่ระบบ",
      'เลื่อนลงไปที่หัวข้อ "Parameters" จะเห็น key ของคุณในช่อง key',
      COPY_STEP,
      SAVE_STEP,
    ],
  },
  gemini: {
    title: "ขอ key ของ Gemini",
    url: "https://aistudio.google.com/apikey",
    site: "aistudio.google.com",
    cost: "มีโควตาใช้ฟรี ใช้เกินจ่ายผ่าน Google Cloud ตามที่ใช้จริง",
    steps: [
      "เปิด Google AI Studio แล้วเข้าสู่ระบบด้วยบัญชี Google",
      'กด "Create API key" แล้วเลือกโปรเจกต์ (หรือสร้างใหม่)',
      COPY_STEP,
      SAVE_STEP,
    ],
    keyHint: "key ของ Gemini ขึ้นต้นด้วย AIza",
  },
  anthropic: {
    title: "ขอ key ของ Claude",
    url: "https://console.anthropic.com/settings/keys",
    site: "console.anthropic.com",
    cost: "จ่ายตามที่ใช้ ต้องเติมเงินล่วงหน้าที่หน้า Billing ก่อน แยกจากแพ็กเกจ Claude Pro/Max",
    steps: [
      "เปิด Anthropic Console แล้วสมัครหรือเข้าสู่ระบบ",
      "ไปที่ Billing เติมเงินล่วงหน้า (แพ็กเกจ Claude Pro/Max ใช้แทนไม่ได้)",
      'ไปที่ API Keys แล้วกด "Create Key"',
      COPY_STEP,
      SAVE_STEP,
    ],
    keyHint: "key ของ Claude ขึ้นต้นด้วย sk-ant-",
  },
  openai: {
    title: "ขอ key ของ OpenAI",
    url: "https://platform.openai.com/api-keys",
    site: "platform.openai.com",
    cost: "จ่ายตามที่ใช้ ต้องเติมเครดิตล่วงหน้าที่หน้า Billing ก่อน แยกจากแพ็กเกจ ChatGPT Plus",
    steps: [
      "เปิด OpenAI Platform แล้วสมัครหรือเข้าสู่ระบบ",
      "ไปที่ Billing เติมเครดิตล่วงหน้า (แพ็กเกจ ChatGPT Plus ใช้แทนไม่ได้)",
      'ไปที่ API keys แล้วกด "Create new secret key"',
      COPY_STEP,
      SAVE_STEP,
    ],
    keyHint: "key ของ OpenAI ขึ้นต้นด้วย sk-",
  },
} satisfies Record<string, KeyGuide>;

export const thAiSource = {
  card: {
    title: "แหล่ง AI",
    modes: {
      local: "ใช้บัญชี AI ในเครื่อง",
      custom: "API Key",
      rorov: "Rorov AI",
    },
    ready: "พร้อมใช้",
    keysMissing: "key ยังไม่ครบ",
    recommended: "แนะนำ",
    soon: "พบกันเร็ว ๆ นี้",
    saveFailed: "บันทึกการตั้งค่าไม่สำเร็จ ลองใหม่อีกครั้ง",
    brainRow: "สมอง AI",
    brainTip: "เขียนสคริปต์ วางสตอรีบอร์ด และตัดสินใจตัดต่อ",
    required: "จำเป็น",
    brainChoice: "ผู้ให้บริการสมอง AI",
    savedMark: " ••••",
    rorovClosed:
      "Rorov AI ยังไม่เปิดให้บริการ ระหว่างนี้เลือก API Key (ใส่ key ของคุณเอง) หรือใช้บัญชี AI ในเครื่องได้เลย",
    otherSources: "ตั้งค่าแหล่งอื่น",
    pictureSources: "แหล่งภาพ",
    rorovProvides:
      "Rorov AI ใช้เสียงพากย์ ElevenLabs (เสียงที่เตรียมไว้) และภาพจาก Pexels / Pixabay ให้ ไม่ต้องใส่ key",
    voiceRow: "ถอดเสียง & พากย์",
    rorovSignedIn: "เข้าสู่ระบบ Rorov แล้ว",
    rorovSignedOut: "ยังไม่ได้เข้าสู่ระบบ Rorov",
    rorovSignIn: "เข้าสู่ระบบ",
  },
  key: {
    saved: "บันทึกแล้ว",
    dots: "••••",
    change: "เปลี่ยน",
    remove: "ลบ",
    confirmRemove: (name: string) => `ยืนยันลบ key ของ ${name}`,
    cancel: "ยกเลิก",
    removed: (name: string) => `ลบ key ของ ${name} แล้ว`,
    placeholder: (name: string) => `วาง API key ของ ${name}`,
    fieldLabel: (name: string) => `API key ของ ${name}`,
    save: "บันทึก",
    checking: (name: string) => `บันทึกแล้ว กำลังตรวจ key ของ ${name}`,
    savedWith: (message: string) => `บันทึกแล้ว · ${message}`,
    rejected: (message: string) => `${message} · กด "เปลี่ยน" แล้ววาง key ใหม่`,
    notChecked: (message: string) => `บันทึกแล้ว แต่ยังตรวจ key ไม่ได้ · ${message}`,
    failed: "บันทึกไม่สำเร็จ ลองใหม่อีกครั้ง",
  },
  guide: {
    show: "วิธีขอ key",
    hide: "ซ่อนวิธีขอ key",
    open: (site: string) => `เปิด ${site}`,
    reviewedTip: "ขั้นตอนนี้อัปเดตเมื่อไร",
    reviewed: "ตรวจขั้นตอนล่าสุด 15 ต.ค. 2026 · หน้าเว็บของผู้ให้บริการอาจเปลี่ยนได้",
  },
  broll: {
    title: "แหล่งภาพ B-roll",
    tip: "แหล่งภาพที่ให้ค้นหาและให้ AI เลือก B-roll (เปิดหลายแหล่ง = เจอภาพที่ตรงเรื่องง่ายขึ้น) · ",
    rorovKeys: "Rorov AI ใช้ key ของ Pexels และ Pixabay ให้ ไม่ต้องใส่เอง",
    ownKeys: "Pexels และ Pixabay ใช้ key ฟรีของคุณ",
    use: (label: string) => `ใช้แหล่งภาพ ${label}`,
    kinds: { video: "วิดีโอ", image: "ภาพนิ่ง" },
    ownKey: "ใช้ key ของคุณ (ฟรี)",
    rorovKey: "Rorov AI ใช้ key ให้",
    noKey: "ไม่ต้องใช้ key",
    openSite: (label: string) => `เปิดเว็บ ${label}`,
  },
  geminiVoice: {
    title: "เสียงพากย์ Gemini",
    tip: "เสียงพากย์ AI ภาษาไทยจาก Google ใช้ได้ทุกแหล่ง AI",
    sharedTip: "ใช้ key เดียวกับ Gemini ที่ใช้เขียนบท เปลี่ยนหรือลบที่นี่จะมีผลกับทั้งสองอย่าง",
    recommended: "แนะนำ",
    vendor: "Google Gemini",
    models: "โมเดลเสียง Gemini 3.8 Flash TTS (gemini-3.8-flash-tts) พูดไทยได้",
    useBrainField: "ใส่ Gemini key ในช่องสมอง AI ด้านบน",
  },
  voice: {
    browserNote: "เปิดในเบราว์เซอร์: รายชื่อเสียงเป็นตัวอย่าง ปุ่มฟังจะเล่นเสียงสั้น ๆ แทนเสียงจริง",
    browserLine: "เปิดในเบราว์เซอร์: ปุ่มฟังจะเล่นเสียงสั้น ๆ แทนเสียงจริง",
    link: "ไปที่ตั้งค่า AI",
    rorov:
      "ตอนนี้ใช้ Rorov AI แต่ยังไม่ได้เข้าสู่ระบบ เข้าสู่ระบบเพื่อฟังเสียงพากย์ หรือเปลี่ยนเป็น API Key แล้วใส่ ElevenLabs key",
    rorovOff:
      "เสียงพากย์ผ่าน Rorov AI ยังไม่เปิดให้บริการ เปลี่ยนเป็น API Key แล้วใส่ ElevenLabs key หรือใช้เสียง Gemini (ใส่ Gemini key)",
    noKey:
      "ยังไม่ได้ใส่ ElevenLabs key เสียงพากย์จึงยังเล่นไม่ได้ (Rorov AI ไม่มีเสียงพากย์ ใช้ key ของคุณเองหรือเสียง Gemini)",
    failed: "ตรวจสถานะ AI ไม่สำเร็จ เสียงพากย์อาจเล่นไม่ได้",
  },
  models: {
    title: "โมเดล",
    atDefaults: "ค่าเริ่มต้น",
    customised: "ปรับเองแล้ว",
    tip: "เลือกรุ่นสำหรับงานวางเรื่อง งานคิดหลัก งานร่างเร็ว และแอนิเมชัน ส่วนใหญ่ใช้ค่าเริ่มต้นที่แนะนำได้เลย",
    open: "ตั้งค่า",
    close: "ซ่อน",
    same: "งานร่างเร็วใช้รุ่นเดียวกับงานคิดหลัก",
    defaultMark: " (ค่าเริ่มต้น)",
    customId: (id: string) => `กำหนดเอง: ${id}`,
    customNew: "กำหนดเอง…",
    customTip: "โมเดลที่กำหนดเอง ตรวจชื่อให้ตรงกับของผู้ให้บริการ",
    customPlaceholder: "เช่น gpt-6.1-sol",
    badName: "ใช้ได้เฉพาะ A-Z a-z 0-9 . _ : - และห้ามขึ้นต้นด้วย -",
    save: "บันทึก",
    cancel: "ยกเลิก",
    effort: "ระดับการคิด",
    effortTip: "ยิ่งคิดลึก เรื่องที่เสนอยิ่งต่อกันเป็นเหตุเป็นผล แต่รอนานขึ้นและใช้โทเคน/โควตามากขึ้น",
    failed: "บันทึกการตั้งค่าไม่สำเร็จ ลองใหม่อีกครั้ง",
  },
} as const;

/** What the local agent setup says: the vendors, the wizard, its problems and its report. */
export const thLocalSetup = {
  chooser: {
    row: "ใช้ AI ตัวไหน",
    tip: "เลือกตามแพ็กเกจที่คุณจ่ายอยู่ AI ตัวนี้เขียนสคริปต์ วางสตอรีบอร์ด และตัดสินใจตัดต่อ",
    group: "แพ็กเกจที่ใช้เป็นสมอง AI",
  },
  labels: {
    checking: "⏳ กำลังตรวจ…",
    not_installed: "⚠️ ยังไม่ได้ติดตั้ง",
    login: "⚠️ ต้องเข้าสู่ระบบ",
    ready: "✅ พร้อมใช้",
    error: "⚠️ เชื่อมต่อไม่ได้",
  },
  reasons: {
    expired: "การเข้าสู่ระบบหมดอายุแล้ว",
    notSignedIn: (program: string) => `${program} ตอบว่ายังไม่ได้เข้าสู่ระบบ`,
  },
  problems: {
    installDoneNotFound: (program: string) =>
      `ตัวติดตั้งทำงานจบแล้ว แต่ Zorvik ยังหา ${program} ไม่เจอ ลองปิดแล้วเปิด Zorvik ใหม่ หรือกด ลองใหม่`,
    installStopped: (exit: number) =>
      `ตัวติดตั้งหยุดก่อนเสร็จ (รหัส ${exit}) ส่วนใหญ่เกิดจากอินเทอร์เน็ตหลุด หรือโปรแกรมป้องกันไวรัสบล็อกไว้`,
    installSlow: "ใช้เวลานานกว่าปกติ ถ้าหน้าต่างปิดไปแล้วหรือค้างอยู่ กด ไม่เห็นหน้าต่าง? เพื่อเปิดใหม่ หรือติดตั้งเอง",
    loginSlow: "ยังไม่เห็นการเข้าสู่ระบบ ถ้าเบราว์เซอร์ไม่เปิดขึ้นมา กด เปิดอีกครั้ง",
    loginAgain: (plans: string) => `กด เข้าสู่ระบบ อีกครั้ง ถ้ายังขึ้นแบบเดิม ตรวจว่าบัญชีมีแพ็กเกจ ${plans}`,
    usageLimit: (account: string) =>
      `โควตาของแพ็กเกจ ${account} หมดชั่วคราว รอรอบถัดไป (ปกติไม่กี่ชั่วโมง) หรืออัปเกรดแพ็กเกจ แล้วกด ลองใหม่`,
  },
  wizard: {
    scanning: "⏳ กำลังตรวจเครื่องของคุณ…",
    readyHead: (plan: string) => `พร้อมใช้ · ${plan}`,
    readyLine: (plan: string) => `ลองให้ AI ตอบจริงแล้ว ใช้แพ็กเกจ ${plan} ของคุณ`,
    aboutCheck: "เกี่ยวกับการตรวจ",
    aboutCheckText: (plan: string) =>
      `Zorvik ส่งข้อความสั้น ๆ ไปถาม ${plan} เพื่อเช็กว่าตอบได้จริง ใช้โควตาแพ็กเกจของคุณนิดเดียว`,
    manual: "คู่มือ",
    checkAgain: "ตรวจอีกครั้ง",
    checkingBusy: "กำลังตรวจ",
    checkingPlan: (plan: string) => ` กำลังตรวจ ${plan}…`,
    bigHead: (plan: string) => `ตั้งค่า ${plan} ให้ Zorvik ใช้ · ประมาณ 5 นาที`,
    bigLine: (plan: string) =>
      `Zorvik ใช้แพ็กเกจ ${plan} ที่คุณจ่ายอยู่แล้ว ไม่เสียค่า AI เพิ่ม ทำ 3 ขั้นด้านล่างครั้งเดียว ครั้งต่อไปใช้ได้เลย`,
    need: (plans: string) => `ต้องมีแพ็กเกจ ${plans} · ยังไม่มี?`,
    seePlans: "ดูแพ็กเกจ",
    smallHead: (plan: string, state: string) => `ตั้งค่า ${plan} ให้ Zorvik ใช้ · ${state}`,
    installFailedState: "ติดตั้งไม่สำเร็จ",
    errorState: "ยังใช้ไม่ได้",
    stepsLeft: (n: number) => `อีก ${n} ขั้น`,
    video: "ดูวิดีโอสอน",
    guideLong: "อ่านคู่มือทีละขั้น",
    guideShort: "อ่านคู่มือ",
    installFailedTitle: "ติดตั้งไม่สำเร็จ",
    tryAgainSuffix: " · ลองใหม่อีกครั้ง หรือทำเองตามขั้นด้านล่าง",
    retry: "ลองใหม่",
    report: "ส่งให้ทีมช่วยดู",
    reportSent: "ส่งให้ทีมแล้ว ขอบคุณครับ ถ้าอยากคุยต่อ",
    reportFailed: "ส่งไม่ได้ (อาจปิด ส่งรายงานข้อผิดพลาดอัตโนมัติ ไว้ที่ ตั้งค่า › ทั่วไป หรือไม่มีอินเทอร์เน็ต) ·",
    chat: "แชทกับเรา",
    marks: {
      done: "เสร็จแล้ว",
      waiting: "กำลังทำ",
      failed: "ยังไม่สำเร็จ",
      current: "ทำขั้นนี้",
      todo: "รอขั้นก่อนหน้า",
    },
    installDone: (program: string) => `ติดตั้ง ${program} แล้ว`,
    installing: (program: string) => `กำลังติดตั้ง ${program}…`,
    installingBackground: "กำลังติดตั้งอยู่ Zorvik จะตรวจให้อัตโนมัติ",
    installingWindow:
      "หน้าต่างสีดำที่เปิดขึ้นมากำลังติดตั้งอยู่ ไม่ต้องปิด ไม่ต้องพิมพ์อะไร · Zorvik ตรวจทุก 3 วินาที เสร็จแล้วจะไปขั้นถัดไปเอง",
    elapsed: (clock: string) => `ผ่านมา ${clock} · ปกติใช้ 1–3 นาที`,
    noWindow: "ไม่เห็นหน้าต่าง?",
    hiddenWindow: "หน้าต่างอาจซ่อนอยู่หลัง Zorvik ดูที่",
    dock: " Dock ด้านล่างจอ (ไอคอน Terminal)",
    taskbar: "แถบงานด้านล่างจอ",
    or: " หรือ",
    reopenWindow: "เปิดหน้าต่างใหม่",
    installYourself: "ติดตั้งเอง",
    installTitle: (plan: string, program: string) => `ติดตั้งตัวเชื่อม ${plan} (${program})`,
    installLine: "กดปุ่มแล้วจะมีหน้าต่างสีดำเปิดขึ้นมาติดตั้งให้เอง รอจนขึ้นว่าเสร็จ (1–3 นาที) ไม่ต้องพิมพ์อะไร",
    manualInstallShow: "ติดตั้งเองดีกว่า (สำหรับคนคุ้นเคย)",
    installOpenFailed: "เปิดหน้าต่างติดตั้งไม่ได้ ทำเองตามขั้นด้านล่างนี้แทนได้",
    manualInstallHide: "ซ่อนวิธีติดตั้งเอง",
    installButton: "ติดตั้งให้",
    loginDone: (account: string) => `เข้าสู่ระบบ ${account} แล้ว`,
    loginTitle: (account: string) => `เข้าสู่ระบบ ${account}`,
    loginTodo: (account: string) => `เปิดเบราว์เซอร์ให้ล็อกอินบัญชี ${account} ที่มีแพ็กเกจ`,
    loginLine1: (web: string) => `กด "เข้าสู่ระบบ" · หน้าต่างสีดำจะเปิดและพาไป${web}`,
    loginLine2: (plans: string) => `ล็อกอินบัญชีที่มีแพ็กเกจ ${plans} แล้วกด "อนุญาต"`,
    loginLine3: "กลับมาที่ Zorvik ได้เลย ระบบจะติ๊กให้เอง",
    loginWaiting: "⏳ รอคุณเข้าสู่ระบบในเบราว์เซอร์… ถ้าหน้าต่างสีดำถามอะไร ให้กด Enter",
    manualLoginShow: "เข้าสู่ระบบเอง (สำหรับคนคุ้นเคย)",
    manualLoginHide: "ซ่อนวิธีเข้าสู่ระบบเอง",
    loginButton: "เข้าสู่ระบบ",
    loginReopen: "เปิดอีกครั้ง",
    loginNoTick: "ล็อกอินแล้วแต่ยังไม่ขึ้นติ๊ก?",
    checkDone: "ใช้งานได้แล้ว",
    checkWaiting: (plan: string) => `กำลังลองถาม ${plan}…`,
    checkWaitingLine: "ถามสั้น ๆ 1 ข้อเพื่อเช็กว่าตอบได้จริง ใช้โควตาแพ็กเกจของคุณนิดเดียว",
    checkUsageLimit: "โควตาแพ็กเกจหมดชั่วคราว",
    checkFailed: (plan: string) => `ยังใช้ ${plan} ไม่ได้`,
    checkTodo: "Zorvik ตรวจให้เอง",
    checkTodoLine: "เสร็จแล้วจะขึ้น ✓ พร้อมใช้ ตรงนี้",
    osNames: { windows: "Windows", macos: "Mac", other: "Linux" },
    manualInstallTitle: (os: string) => `ทำเอง · ${os}`,
    manualVideoWindows: " ดูวิดีโอสอนทำเอง",
    manualVideoOther: "อ่านวิธีทำเองในคู่มือ",
    openTerminal: {
      windows: "กดปุ่ม Start พิมพ์ PowerShell แล้วเปิดขึ้นมา",
      macos: "กดปุ่ม Command (⌘) + Space พิมพ์ Terminal แล้วกด Enter",
      other: "เปิดโปรแกรม Terminal ของเครื่อง",
    },
    goHome: { windows: "ไปที่ไดรฟ์ C:", other: "ไปที่โฟลเดอร์หลักของคุณ" },
    pasteCommand: "วางคำสั่งนี้แล้วกด Enter",
    waitThenLogin: (command: string) => `รอจนขึ้นว่าเสร็จ แล้วพิมพ์ ${command} กด Enter เพื่อเข้าสู่ระบบ`,
    comeBack: 'กลับมาที่ Zorvik แล้วกด "ตรวจอีกครั้ง"',
    fallback: "ยังไม่ได้? ลองวิธีสำรอง (ผ่าน Node.js)",
    needsNode: "วิธีสำรองต้องมี Node.js 18 ขึ้นไป",
    nodeFound: (version: string) => ` · พบ Node.js v${version}`,
    nodeMissing: " · ยังไม่พบในเครื่อง",
    nodeDownload: "ดาวน์โหลด Node.js",
    backToNative: "กลับไปใช้วิธีหลัก (ไม่ต้องมี Node.js)",
    vendorSetup: (company: string) => `หน้าวิธีติดตั้งของ ${company}`,
    manualLoginTitle: (os: string) => `เข้าสู่ระบบเอง · ${os}`,
    pasteLogin: "วางคำสั่งเข้าสู่ระบบนี้แล้วกด Enter",
    browserOpens: (plans: string) =>
      `เบราว์เซอร์จะเปิดขึ้น เข้าสู่ระบบบัญชีที่มีแพ็กเกจ ${plans} แล้วกดอนุญาต จากนั้นกลับมาที่นี่`,
    copy: "คัดลอก",
    copied: "คัดลอกแล้ว",
    copyLabel: (command: string) => `คัดลอกคำสั่ง ${command}`,
    copyFailed: "คัดลอกไม่ได้ เลือกข้อความแล้วคัดลอกเองได้เลย",
    about: (program: string) => `เกี่ยวกับ ${program}`,
    aboutText: (program: string, company: string, plan: string) =>
      `${program} เป็นโปรแกรมฟรีของ ${company} ที่ Zorvik ใช้คุยกับ ${plan} ด้วยแพ็กเกจของคุณ · บท คำถอดเสียง และภาพบางเฟรมจะถูกส่งไปที่ ${company} ตามเงื่อนไขบัญชีของคุณ`,
  },
  failed: "ทำรายการไม่สำเร็จ ลองใหม่อีกครั้ง",
} as const;
