// Every Thai text the page shows or rejects with, written once, so that a wording change touches
// one line. This catalogue holds what the page's start itself says (errors, the store, the
// account chip); the texts of screens and their tools live in catalogues of their own beside it
// (thTools.ts and the others), loaded with the screens that use them.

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
    brokenText: (field: string) =>
      `บันทึกไม่ได้: ข้อความใน ${field} มีตัวอักษรที่ถูกตัดครึ่งตัว (เช่น อีโมจิที่ขาดไปครึ่งหนึ่ง) แก้ข้อความนี้แล้วจะบันทึกได้`,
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
} as const;
