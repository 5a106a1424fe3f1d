// Texts of the wizard's long work: job labels, footage notes and tags, project status lines and
// job summaries. Only the flow's operations and the step screens import this module.
import type { JobKind } from "../flow/tracker";

/** The running label of each job kind. */
export const JOB_KIND_LABELS: Readonly<Record<JobKind, string>> = {
  import: "กำลังนำเข้า",
  transcribe: "กำลังถอดเสียง",
  "footage-look": "AI กำลังดูภาพคลิป",
  script: "AI กำลังเขียนบท",
  "script-revise": "AI กำลังแก้บท",
  stories: "AI กำลังเสนอเรื่อง",
  highlights: "AI กำลังหาช่วงเด็ด",
  storyboard: "AI กำลังทำ Storyboard",
  revise: "AI กำลังแก้ฉาก",
  render: "กำลังตัดต่อ",
  save: "กำลังบันทึก",
  dub: "AI กำลังแปลบท",
  voice: "กำลังสร้างเสียงพากย์",
  visuals: "กำลังหาภาพประกอบ",
  oneclick: "กำลังทำวิดีโอจากบท",
  broll: "กำลังหา B-roll",
  trim: "AI กำลังตัดให้สั้นลง",
  smooth: "AI กำลังตัดให้ลื่น",
  "clip-revise": "AI กำลังปรับคลิปตามที่ขอ",
  animation: "กำลังสร้างแอนิเมชัน",
};

export const thFlow = {
  notFound: "ไม่พบโปรเจกต์นี้",
  eta: {
    soon: "อีกสักครู่",
    underMinute: "ไม่ถึงนาที",
    minutes: (n: number) => `ราว ${n} นาที`,
  },
  streaming: {
    chars: (n: string) => `AI กำลังเขียนคำตอบ… ${n} ตัวอักษร`,
    local: "AI ในเครื่องส่งคำตอบทีเดียวเมื่อคิดเสร็จ (มัก 1–3 นาที)",
  },
  renderPhases: {
    captions: "ใส่ซับไทยตามสไตล์ช่อง",
    matte: "ตัดคนออกจากฉากหลัง (B-roll หลังคนพูด)",
    extract: "ตัดช่วงเงียบและคำติดปาก",
    concat: "ต่อช่วงที่เลือกเข้าด้วยกัน",
    measure: "วัดระดับเสียงทั้งคลิป",
    compose: "ประกอบภาพ ซับ และปรับเสียงให้ดังเท่ากัน",
  },
  import: {
    label: (n: number) => `นำเข้า ${n} ไฟล์`,
    done: (n: number) => `นำเข้าแล้ว ${n} ไฟล์`,
    failed: (k: number, n: number, first: string, message: string) =>
      `นำเข้าไม่ได้ ${k} จาก ${n} ไฟล์ (${first}): ${message}`,
    pickTitle: "เลือกฟุตเทจ",
    filterName: "วิดีโอ เสียง และรูป",
    relinkTitle: (name: string) => `หาไฟล์ ${name}`,
    relinkLabel: (name: string) => `เชื่อมไฟล์ ${name}`,
    relinked: "เชื่อมไฟล์ใหม่แล้ว",
    linkLabel: (site: string) => `ดาวน์โหลดคลิปจาก ${site}`,
    linkDone: (file: string) => `ดาวน์โหลดแล้ว: ${file}`,
    linkCached: (file: string) => `คลิปนี้ดาวน์โหลดไว้แล้ว: ${file}`,
  },
  footage: {
    picture: "รูปภาพ · ใช้เป็นภาพประกอบ",
    silent: "ไม่มีเสียง · ใช้เป็น B-roll ได้",
    pictureTag: "รูป",
    silentTag: "B-roll",
    transcribed: "ถอดเสียงแล้ว",
    waiting: "รอถอดเสียง",
    justNow: "เมื่อสักครู่",
    removed: "เอาคลิปออกจากโปรเจกต์",
  },
  transcribe: {
    label: (name: string) => `ถอดเสียง ${name}`,
    running: (pct: number) => `กำลังถอดเสียง ${pct}%`,
    runningTag: "กำลังถอด…",
    done: (words: number, fixture: boolean) =>
      `ถอดเสียงแล้ว · ${words} คำ${fixture ? " (fixture)" : ""}`,
    doneTag: "ถอดเสียงแล้ว",
    pausedByProject: "หยุดชั่วคราว",
    waitingTag: "รอถอดเสียง",
    cancelled: "ยกเลิกการถอดเสียงแล้ว",
    notYetTag: "ยังไม่ถอด",
    skipped: "ยังไม่ถอดเสียง",
    failed: "ถอดเสียงไม่สำเร็จ",
    failedTag: "ถอดไม่สำเร็จ",
    allDone: "ถอดเสียงครบแล้ว",
    projectRunning: "กำลังถอดเสียง",
  },
  models: {
    whisper: (name: string) => `Whisper ในเครื่อง · ${name}`,
    scribe: (name: string) => `ElevenLabs Scribe · ${name}`,
    fixture: "ไฟล์ทดสอบ (fixture)",
  },
  script: {
    noBeats: "ยังไม่มีโครงเรื่อง",
    noBeatsHint: "เพิ่มช่วงในโครงเรื่องก่อนให้ AI เขียน",
    label: "AI เขียนสคริปต์",
    labelWithInstruction: "AI ปรับสคริปต์ตามที่สั่ง",
    committed: "AI เขียนสคริปต์แล้ว",
    committedWithInstruction: "AI ปรับสคริปต์ตามที่สั่งแล้ว",
    ready: "สคริปต์พร้อมแล้ว",
    placeholder: (n: number) => `ช่วงที่${n}`,
    instructionNote: (instruction: string) => `คำสั่งเพิ่มเติม: ${instruction}`,
    reviseLabel: (label: string) => `แก้ช่วง ${label}`,
    revised: (label: string) => `AI เขียนช่วง ${label} ใหม่แล้ว`,
    newProjectTitle: "โปรเจกต์ใหม่",
  },
  look: {
    label: "AI ดูภาพคลิปประกอบ",
  },
  storyboards: {
    label: (title: string) => `AI ทำ Storyboard · ${title}`,
    status: "รอรีวิว Storyboard",
    undo: "สร้าง Storyboard",
    done: (n: number) => `ได้ Storyboard ${n} ฉาก`,
  },

  revise: {
    label: (beat: string) => `แก้ฉาก ${beat}`,
    notFromFootage: "ฉากตัวอย่างนี้ยังไม่ได้มาจากฟุตเทจจริง ลองกับโปรเจกต์ที่นำเข้าคลิปแล้ว",
    rebuilt: "Storyboard ถูกสร้างใหม่ระหว่างแก้ ลองสั่งอีกครั้ง",
    undo: "AI แก้ฉากแล้ว",
    failed: (message: string, hint?: string) => `แก้ไม่สำเร็จ: ${message}${hint ? ` · ${hint}` : ""}`,
  },
  highlights: {
    label: "AI หาช่วงเด็ด",
    noFootage: "ยังไม่มีคลิปที่ถอดเสียงแล้ว",
    noFootageHint: "เพิ่มฟุตเทจในขั้นฟุตเทจ และรอถอดเสียงให้เสร็จก่อน",
    badLengthHint: "แก้ความยาวช่วงในหน้าช่วงเด็ด แล้วลองใหม่",
    reading: (read: number, parts: number, found: number) =>
      `อ่านแล้ว ${read}/${parts} ส่วน · เจอช่วงน่าสนใจ ${found} ช่วง`,
    ranking: "กำลังจัดอันดับช่วงเด็ด",
    status: "เลือกช่วงเด็ด",
    undo: "AI หาช่วงเด็ด",
    done: (n: number) => `เจอ ${n} ช่วงเด็ด`,
    clipsUndo: "ทำคลิปจากช่วงเด็ด",
  },
  dub: {
    label: (title: string, language: string) => `แปลบท ${title} → ${language}`,
    noBoard: "ยังไม่มี Storyboard จากฟุตเทจจริง",
    noSpeech: "คลิปนี้ไม่มีเสียงพูดให้แปล",
    done: (segments: number, retried: number, warnings: number) =>
      [
        `แปลแล้ว ${segments} ท่อน`,
        retried > 0 ? `ให้ AI แก้ใหม่ ${retried} ท่อน` : "",
        warnings > 0 ? `ควรตรวจ ${warnings} ท่อน` : "",
      ]
        .filter(Boolean)
        .join(" · "),
  },
  save: {
    noRender: "ยังไม่มีไฟล์ที่ตัดต่อเสร็จ",
    appOnly: "บันทึกไฟล์ได้เฉพาะในแอป Zorvik",
    mp4Title: "บันทึก MP4",
    label: (title: string, ratio: string) => `บันทึก ${title} · ${ratio}`,
    exported: "ส่งออกแล้ว",
    saved: (path: string) => `บันทึกแล้ว: ${path}`,
    noDubVoice: "ยังไม่ได้สร้างเสียงพากย์ภาษานี้",
    noCues: "คลิปนี้ไม่มีซับให้บันทึก",
    srtTitle: "บันทึกซับ SRT",
    srtFilter: "SubRip (SRT)",
  },
  stories: {
    label: "AI ดูฟุตเทจและเสนอเรื่อง",
    labelWithRequest: "AI เสนอเรื่องตามที่ขอ",
    undo: "AI เสนอเรื่อง",
  },
} as const;
