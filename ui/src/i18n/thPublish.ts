// Thai texts of direct posting: the export step's section, the dialog and the history.
import type { PostState } from "../lib/social/types";

export const thPublish = {
  heading: "โพสต์ตรงจากแอป",
  ready: "ส่งไฟล์ 9:16 พร้อมข้อความสำหรับโพสต์ · ยอดวิวจะกลับมาเป็นข้อมูลให้ AI ของช่องนี้",
  renderFirst: "ตัดต่อขนาด 9:16 ก่อน แล้วโพสต์ได้เลย",
  noRatio: "โพสต์ตรงได้เฉพาะคลิปขนาด 9:16 · เพิ่มขนาด 9:16 ที่หน้าตัดต่อ",
  postTo: (platform: string) => `โพสต์ไป ${platform}`,
  history: "ประวัติการโพสต์",
  refresh: "อัปเดตยอด",
  refreshing: "กำลังอัปเดต…",
  gone: "ไม่พบโพสต์แล้ว",
  openPost: "เปิดโพสต์",
  cancel: "ยกเลิก",
  retry: "ลองอีกครั้ง",
  noPublicLink:
    "ยังไม่มีลิงก์สาธารณะ (โพสต์ส่วนตัว หรือ TikTok ยังตรวจไม่เสร็จ) · ยอดวิวจะดึงได้เมื่อโพสต์เป็นสาธารณะ",
  stats: (s: {
    views: string;
    likes: string;
    comments: string;
    shares?: string;
    pct?: string;
    at: string;
  }) =>
    `${s.views} วิว · ${s.likes} ถูกใจ · ${s.comments} คอมเมนต์` +
    (s.shares !== undefined ? ` · ${s.shares} แชร์` : "") +
    (s.pct !== undefined ? ` · ดูเฉลี่ย ${s.pct}%` : "") +
    ` · ณ ${s.at}`,
  // The dialog.
  accounts: "บัญชีที่จะโพสต์",
  accountOption: (name: string, handle: string | null) =>
    handle ? `${name} (@${handle.replace(/^@/, "")})` : name,
  notConnected: (channel: string, platform: string) => `ช่อง ${channel} ยังไม่ได้เชื่อมบัญชี ${platform}`,
  connect: (platform: string) => `เชื่อมบัญชี ${platform}`,
  connectOther: "เชื่อมบัญชีอื่น",
  waitingBrowser: "รอยืนยันในเบราว์เซอร์…",
  browserNote: {
    tiktok: "เบราว์เซอร์เปิดหน้า TikTok ให้ล็อกอินและกดอนุญาต แล้วกลับมาที่ Zorvik",
    youtube: "เบราว์เซอร์เปิดหน้าของ Google ให้ล็อกอินและกดอนุญาต แล้วกลับมาที่ Zorvik",
  },
  creatorError: (message: string) => `ยังโพสต์ไม่ได้ตอนนี้ · ${message}`,
  starting: "กำลังเริ่ม…",
  caption: "แคปชัน",
  captionCount: (n: number) => `${n.toLocaleString("en-US")}/2,200 ตัว`,
  whoCanSee: "ใครดูได้",
  noPrivacyPlaceholder: "เลือกว่าใครดูได้",
  others: "ให้คนอื่น",
  allowComment: "คอมเมนต์ได้ (Comment)",
  allowDuet: "Duet ได้",
  allowStitch: "Stitch ได้",
  offInTiktok: " · ปิดไว้ในตั้งค่า TikTok",
  offTitles: {
    comment: "ปิดคอมเมนต์ไว้ในตั้งค่า TikTok",
    duet: "ปิด Duet ไว้ในตั้งค่า TikTok",
    stitch: "ปิด Stitch ไว้ในตั้งค่า TikTok",
  },
  disclose: "เปิดเผยคอนเทนต์เชิงพาณิชย์",
  discloseNote: "โพสต์นี้โปรโมตตัวคุณเอง แบรนด์ สินค้า หรือบริการ",
  yourBrand: "แบรนด์ของคุณ (Your brand) — โปรโมตตัวเองหรือธุรกิจของคุณ",
  brandedContent: "คอนเทนต์ที่มีผู้สนับสนุน (Branded content) — โปรโมตแบรนด์อื่นแลกกับค่าตอบแทน",
  selfOnlyBranded: "เฉพาะฉัน — ใช้กับ Branded content ไม่ได้",
  selfOnlyBrandedTitle: "Branded content visibility cannot be set to private.",
  brandedWhilePrivate:
    'ตั้งเป็น "เฉพาะฉัน" อยู่ · Branded content ต้องให้คนอื่นดูได้ (Branded content visibility cannot be set to private.)',
  paidLabel:
    "Your photo/video will be labeled as 'Paid partnership' · โพสต์จะมีป้าย \"Paid partnership\"",
  promoLabel:
    "Your photo/video will be labeled as 'Promotional content' · โพสต์จะมีป้าย \"Promotional content\"",
  aiLabel: "ติดป้ายว่าเป็นเนื้อหาที่สร้างด้วย AI (AI-generated)",
  tiktokNote:
    "หลังโพสต์ TikTok อาจใช้เวลาประมวลผลสักครู่ก่อนโพสต์จะขึ้นในโปรไฟล์ · Zorvik ไม่ใส่ลายน้ำหรือข้อความใด ๆ เพิ่มในคลิป",
  consentBranded: [
    "การโพสต์ถือว่าคุณยอมรับ Branded Content Policy และ Music Usage Confirmation ของ TikTok",
    "By posting, you agree to TikTok's Branded Content Policy and Music Usage Confirmation.",
  ],
  consent: [
    "การโพสต์ถือว่าคุณยอมรับ Music Usage Confirmation ของ TikTok",
    "By posting, you agree to TikTok's Music Usage Confirmation",
  ],
  postingAs: (nickname: string, username: string) => `โพสต์ไปที่ ${nickname} @${username}`,
  postingToChannel: (name: string) => `โพสต์ไปที่ช่อง ${name}`,
  length: (sec: number, w: number, h: number) => `ยาว ${sec} วิ · ${w}×${h}`,
  notShorts: " · ยาวเกิน 3 นาที YouTube จะไม่นับเป็น Shorts",
  tooLongForAccount: (max: number) => `ยาวเกินที่บัญชีนี้โพสต์ได้ (${max} วิ)`,
  ytTitle: "ชื่อคลิป",
  ytTitleCount: (n: number) => `${n}/100 ตัว`,
  ytDescription: "คำอธิบาย",
  ytDescriptionCount: (n: number) => `${n.toLocaleString("en-US")}/5,000 ไบต์`,
  ytDescriptionNote:
    "เครดิตเพลง / ภาพ CC อยู่ท้ายคำอธิบาย อย่าลบออก · #Shorts ช่วยบอก YouTube ว่าเป็น Shorts",
  madeForKids: "คลิปนี้สร้างมาเพื่อเด็กไหม (YouTube ให้ตอบทุกคลิป)",
  notForKids: "ไม่ใช่ ไม่ได้สร้างมาเพื่อเด็ก",
  forKids: "ใช่ สร้างมาเพื่อเด็ก",
  synthetic: "มีเนื้อหาสังเคราะห์ที่ดูเหมือนจริง (เช่น เสียงหรือภาพ AI ที่เหมือนคนหรือเหตุการณ์จริง)",
  notify: "แจ้งเตือนผู้ติดตาม",
  // The status view.
  uploading: (account: string, pct: number) => `กำลังอัปโหลดไป ${account}… ${pct}%`,
  uploadingNote: "ปิดหน้าต่างนี้หรือไปหน้าอื่นได้ อัปโหลดต่อเบื้องหลัง · อย่าปิดแอปจนกว่าจะเสร็จ",
  processing: (platform: string) =>
    `อัปโหลดแล้ว · ${platform} กำลังประมวลผล อาจใช้เวลาสักครู่ก่อนโพสต์จะขึ้นในโปรไฟล์`,
  published: "โพสต์แล้ว",
  publishedTiktok: " · TikTok อาจใช้เวลาประมวลผลสักครู่ก่อนขึ้นในโปรไฟล์",
  failed: "โพสต์ไม่สำเร็จ",
  cancelled: "ยกเลิกแล้ว",
  close: "ปิด",
  closeBackground: "ปิด · อัปโหลดต่อเบื้องหลัง",
  status: {
    uploading: "กำลังอัปโหลด",
    processing: "กำลังประมวลผล",
    published: "โพสต์แล้ว",
    failed: "ไม่สำเร็จ",
    cancelled: "ยกเลิกแล้ว",
  } satisfies Record<PostState, string>,
  platform: { tiktok: "TikTok", youtube: "YouTube Shorts" },
  privacy: {
    PUBLIC_TO_EVERYONE: "ทุกคน",
    MUTUAL_FOLLOW_FRIENDS: "เพื่อน (ติดตามกันและกัน)",
    FOLLOWER_OF_CREATOR: "ผู้ติดตาม",
    SELF_ONLY: "เฉพาะฉัน",
    public: "สาธารณะ",
    unlisted: "ไม่เป็นสาธารณะ (คนมีลิงก์ดูได้)",
    private: "ส่วนตัว",
  } as Record<string, string>,
  // Why a post cannot start yet (the first that applies).
  blocks: {
    noRender: (ratio: string) => `ยังไม่มีไฟล์ขนาด ${ratio} · ตัดต่อก่อน`,
    noAccount: "เชื่อมบัญชีก่อน",
    readingCreator: "กำลังอ่านข้อมูลบัญชี TikTok…",
    tooLong: (sec: number, max: number) => `คลิปยาว ${sec} วิ เกินที่บัญชีนี้โพสต์ได้ (${max} วิ)`,
    noPrivacy: "เลือกว่าใครดูได้",
    noDisclosureKind:
      "เลือกว่าโปรโมตตัวเอง แบรนด์อื่น หรือทั้งสองอย่าง · You need to indicate if your content promotes yourself, a third party, or both.",
    captionTooLong: "แคปชันยาวเกิน 2,200 ตัว",
    noTitle: "ใส่ชื่อคลิป",
    titleTooLong: "ชื่อคลิปยาวเกิน 100 ตัว",
    titleBrackets: "ชื่อคลิปมี < หรือ > ไม่ได้",
    descriptionTooLong: "คำอธิบายยาวเกิน 5,000 ไบต์",
    noKidsAnswer: "ตอบว่าคลิปนี้สร้างมาเพื่อเด็กหรือไม่",
  },
  // What the upload tracker writes on a post.
  // The channel's panel of accounts and posted-clip results.
  channel: {
    heading: "บัญชีโพสต์ & ผลจากคลิปที่โพสต์",
    tip: "เชื่อมบัญชีเพื่อโพสต์คลิปจากหน้า Export ได้เลย และดึงยอดวิวกลับมาให้ AI ดูว่าคลิปแบบไหนได้ผล",
    none: "ยังไม่ได้เชื่อมบัญชี",
    disconnect: "ยกเลิกการเชื่อม",
    confirm: "ยืนยันยกเลิก",
    keep: "ไม่",
    disconnected: (platform: string, name: string) => `ยกเลิกการเชื่อม ${platform} "${name}" แล้ว`,
    connect: (platform: string) => `เชื่อม ${platform}`,
    waiting: "รอยืนยันในเบราว์เซอร์…",
    cancel: "ยกเลิก",
    connected: (platform: string, name: string, channel: string) =>
      `เชื่อม ${platform} "${name}" กับช่อง ${channel} แล้ว`,
    results: "ผลจากคลิปที่โพสต์",
    useSwitch: "ให้ AI ใช้ผลจากคลิปที่โพสต์",
    aiReads: "AI อ่านเป็นข้อมูลประกอบ (ไม่ใช่คำสั่ง) ตอนเสนอเรื่อง เขียนบท และ Hook",
    aiOff: "ปิดอยู่ · AI ไม่เห็นข้อมูลนี้",
    updated: (when: string, n: number) => ` · อัปเดต ${when} จาก ${n} คลิป`,
    needTwo: (n: number) => `โพสต์ไปแล้ว ${n} คลิป · ต้องมียอดวิวอย่างน้อย 2 คลิปก่อน`,
    nonePosted: "ยังไม่มีคลิปที่โพสต์จากแอป · ต้องมียอดวิวอย่างน้อย 2 คลิปก่อน",
    refresh: "อัปเดตยอด",
    refreshing: "กำลังอัปเดต…",
    clear: "ล้าง",
    cleared: "ล้างผลจากคลิปที่โพสต์แล้ว (ยอดของแต่ละโพสต์ยังอยู่ที่หน้า Export)",
  },
  restarted: "อัปโหลดหยุดกลางทาง (ปิดแอประหว่างอัปโหลด) · กดโพสต์อีกครั้ง",
  noResult: "ไม่ได้รับผลการโพสต์",
} as const;

/** TikTok's published policy pages the consent line names. */
export const TIKTOK_POLICY_URLS = {
  brandedContent: "https://www.tiktok.com/legal/page/global/bc-policy/en",
  musicUsage: "https://www.tiktok.com/legal/page/global/music-usage-confirmation/en",
} as const;
