// Thai texts of the export step and the hand-over to desktop editors. Only the export step's
// chunk imports this file.

export const thExport = {
  title: (clip: string) => `Export · ${clip}`,
  back: "กลับไปตัดต่อ",
  ratio: "ขนาด",
  appOnly: "ส่งออกได้เฉพาะในแอป Zorvik",
  folderAppOnly: "เปิดโฟลเดอร์ได้เฉพาะในแอป Zorvik",
  saved: (path: string) => `บันทึกแล้ว: ${path}`,
  savedSrt: (path: string) => `บันทึกซับแล้ว: ${path}`,
  savedNle: "บันทึกแล้ว",
  withSrt: " + ซับ .srt",
  dropFrame: " drop-frame",
  capcutSent: (name: string) =>
    `ส่งไป CapCut แล้ว: "${name}" — เปิด CapCut แล้วเลือกโปรเจกต์นี้ (ถ้ายังไม่เห็น ให้ปิดแล้วเปิด CapCut ใหม่)`,
  capcutFolderTitle: "เลือกโฟลเดอร์โปรเจกต์ของ CapCut (CapCut → ตั้งค่า → ตำแหน่งโปรเจกต์)",
  capcutCopy: (size: string) => `ต้องก๊อปฟุตเทจเข้า CapCut อีก ${size} (ไฟล์อยู่คนละไดรฟ์)`,
  capcutCopyTitle: "ส่งไป CapCut",
  capcutCopyOk: "ก๊อปและส่ง",
  capcutCopyCancel: "ยกเลิก",
  saveTitle: (label: string) => `บันทึก ${label}`,
  noDubTrack: "ยังไม่ได้สร้างเสียงพากย์ภาษานี้",
  noDubTrackHint: 'กด "พากย์ + ตัดต่อ" ก่อน แล้วค่อยส่งออก',
  voiceoverLater: "ส่งคลิปเสียงพากย์ไปโปรแกรมตัดต่อยังไม่ได้ในเวอร์ชันนี้",
  // The player column and the rows.
  rendering: (ratio: string) => `กำลังตัดต่อขนาด ${ratio}…`,
  renderedInApp: "ตัดต่อเสร็จแล้ว (ดูคลิปได้ในแอป)",
  notRendered: (ratio: string) => `ขนาด ${ratio} ยังไม่ได้ตัดต่อ`,
  toRender: "ไปตัดต่อ",
  stale: "ไฟล์นี้ทำก่อนแก้ตั้งค่าล่าสุด · ตัดต่อใหม่",
  useCard: "เอาคลิปไปใช้",
  mp4Row: (ratio: string) => `MP4 ${ratio}`,
  rowRendering: (pct: number) => `กำลังตัดต่อ ${pct}%`,
  rowStale: " · ทำก่อนแก้ตั้งค่าล่าสุด",
  rowSavedTo: (path: string) => ` · บันทึกล่าสุด: ${path}`,
  rowNotRendered: "ยังไม่ได้ตัดต่อขนาดนี้",
  saveMp4: "บันทึก MP4",
  openFolder: "เปิดโฟลเดอร์",
  capcutHeading: "ส่งไปแต่งต่อใน CapCut",
  toCapcut: "ส่งไป CapCut",
  capcutBusy: "กำลังสร้าง…",
  chooseFolder: "เลือกโฟลเดอร์",
  otherApps: "ไฟล์สำหรับโปรแกรมอื่น",
  srt: "SRT",
  nleBusy: "กำลังบันทึก…",
  notesHeading: "ข้อควรรู้ก่อนแต่งต่อ",
  renderingNow: "กำลังตัดต่ออยู่",
  coverHeading: "ภาพปก",
  noCover: "ยังไม่มีปก · ไปทำปก",
  // The post text.
  postHeading: "ข้อความสำหรับโพสต์",
  copy: "คัดลอก",
  copied: "คัดลอกแล้ว",
  copyFailed: (keys: string) => `คัดลอกไม่ได้ ลองเลือกข้อความแล้วกด ${keys}`,
  musicCredit: (name: string) => `เพลง: ${name}`,
  noClip: "ยังไม่มีคลิปให้ส่งออก",
  // The placeholder screen of a project without an edited clip.
  placeholder: {
    saveFile: "บันทึกไฟล์ได้เมื่อเชื่อมระบบตัดต่อจริง",
    capcut: "ส่งไป CapCut ได้เมื่อโปรเจกต์มีฟุตเทจจริงและตัดต่อแล้ว",
    srtXml: "บันทึก SRT / XML ได้เมื่อโปรเจกต์มีฟุตเทจจริง",
    language: "เลือกภาษาได้ในเวอร์ชันถัดไป",
    postText: "ข้อความสำหรับโพสต์ของคลิปนี้",
  },
} as const;

/** The editor project formats: label, file extension and the editors that open them. */
export const NLE_FORMATS = {
  fcp7: { label: "XML (Premiere / DaVinci)", ext: "xml", editors: "Premiere Pro, DaVinci Resolve" },
  fcpxml: {
    label: "FCPXML (Final Cut Pro)",
    ext: "fcpxml",
    editors: "Final Cut Pro, DaVinci Resolve",
  },
} as const;
