// The Thai texts of the sign-in dialog and the account panel of the settings. A catalogue of its
// own beside th.ts: both load on demand, so the page's start never carries these texts.

export const thAccount = {
  /** The account outside the app answers with the back end's words. */
  mock: {
    expired: "หมดเวลาเข้าสู่ระบบแล้ว กดเข้าสู่ระบบด้วย Google อีกครั้ง",
    endpointRefused: "ที่อยู่เซิร์ฟเวอร์ต้องขึ้นต้นด้วย https:// (หรือ http://localhost สำหรับทดสอบในเครื่อง)",
  },
  dialog: {
    signOutAsk: (name: string) =>
      "ออกจากระบบ " +
      name +
      " บนเครื่องนี้ใช่ไหม โปรเจกต์ ค่าที่ตั้งไว้ และ API Key ยังอยู่ครบ ระหว่างนี้ใช้ API Key หรือบัญชี AI ในเครื่องได้ และกลับมาเข้าสู่ระบบได้ทุกเมื่อ",
    signingOut: "กำลังออกจากระบบ…",
    welcomeTitle: "ยินดีต้อนรับสู่ Zorvik",
    signInTitle: "เข้าสู่ระบบ Zorvik",
    doneTitle: "เข้าสู่ระบบแล้ว",
    welcome: "ยินดีต้อนรับ",
    welcomeName: (name: string) => "ยินดีต้อนรับ " + name,
    pitch: "เข้าสู่ระบบด้วย Google เพื่อสร้างบัญชี Zorvik",
    expiredNote: "การเข้าสู่ระบบครั้งก่อนหมดอายุแล้ว เข้าสู่ระบบด้วย Google อีกครั้ง",
    google: "เข้าสู่ระบบด้วย Google",
    preparingDevice: "กำลังเตรียมเครื่องนี้…",
    openingBrowser: "กำลังเปิดเบราว์เซอร์…",
    devEmail: "อีเมลทดสอบ",
    devSignIn: "ล็อกอินทดสอบ (staging)",
    skipWelcome: "ใช้งานโดยไม่ล็อกอิน",
    skipLater: "ไว้ทีหลัง",
    continueInBrowser: "ไปต่อในเบราว์เซอร์",
    openSignInPage: "เปิดหน้าเข้าสู่ระบบ",
    openedText: "เปิดหน้า Google ให้แล้ว เลือกบัญชีให้เสร็จแล้วกลับมาที่ Zorvik ได้เลย แอปจะรู้เอง",
    openAgain: "เปิดหน้าเข้าสู่ระบบอีกครั้ง",
    cancel: "ยกเลิก",
    finePrint: "ปิดหน้าต่างนี้ได้ ถ้าเข้าสู่ระบบในเบราว์เซอร์เสร็จทีหลัง แอปก็ยังรับรู้ (ภายใน 10 นาที)",
  },
  panel: {
    title: "บัญชี Rorov AI",
    signedOut: "ยังไม่ได้เข้าสู่ระบบ",
    refresh: "อ่านสถานะใหม่",
    usageToday: (used: string, cap: string) => "ใช้วันนี้ " + used + " / " + cap + " เครดิต",
    available: (left: string) => "เครดิตคงเหลือ " + left,
    devices: "เครื่องของฉัน",
    thisDevice: "เครื่องนี้",
    lastUsed: (date: string) => "ใช้ล่าสุด " + date,
    remove: "นำออก",
    removing: "กำลังนำออก…",
    removeLabel: (name: string) => "นำ " + name + " ออก",
    deviceFailed: "ทำรายการไม่สำเร็จ ลองใหม่อีกครั้ง",
    advanced: "ขั้นสูง",
    endpointsTitle: "เซิร์ฟเวอร์ทดสอบ (staging)",
    endpointsNote: "สำหรับนักพัฒนา เว้นว่างไว้ = ใช้เซิร์ฟเวอร์จริงของ Rorov การเข้าสู่ระบบแยกกันตามเซิร์ฟเวอร์",
    accountApi: "Account API",
    relay: "Relay",
    save: "บันทึก",
    useReal: "ใช้เซิร์ฟเวอร์จริง",
    savedCustom: "บันทึกแล้ว เข้าสู่ระบบใหม่กับเซิร์ฟเวอร์ทดสอบ",
    savedReal: "กลับไปใช้เซิร์ฟเวอร์จริงแล้ว",
    saveFailed: "บันทึกไม่สำเร็จ ลองใหม่อีกครั้ง",
    inUse: (accountApi: string, relay: string) => "ใช้อยู่: " + accountApi + " · " + relay,
    envNote: "ตอนนี้ใช้ค่าจากตัวแปร ZV_ROROV_ACCOUNT_API / ZV_ROROV_RELAY ซึ่งมีผลเหนือค่าที่บันทึกที่นี่",
  },
} as const;
