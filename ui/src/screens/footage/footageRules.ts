// The footage step's rules that need no screen: which voice mode is current and recommended,
// whether the mode cards show, the transcription pill and the heading's counts.
import type { FootageItem, Project, StoryMode } from "../../lib/project/types";

export const FOOTAGE_TEXTS = {
  title: "เพิ่มฟุตเทจ",
  projectTitle: "ชื่อโปรเจกต์",
  voiceHeading: "ใช้เสียงแบบไหน",
  recommended: "แนะนำ",
  recommendedWhy: " · คลิปส่วนใหญ่ของคุณไม่มีเสียงพูด",
  alreadyProposed: "AI เสนอเรื่องตามแบบนี้ไปแล้ว",
  alreadyCut: "ตัดตามเพลงไปแล้ว",
  changeModeAsk: "เปลี่ยนแบบเสียง? เรื่องและ Storyboard เดิมจะถูกแทนที่",
  modes: {
    speech: {
      title: "ใช้เสียงพูดในคลิป",
      line: "มีคนพูดหน้ากล้อง: AI ตัดจากคำพูดในคลิป แล้วแทรกภาพประกอบ",
    },
    "footage-vo": {
      title: "ให้ AI พากย์เสียง",
      line: "AI ดูทุกคลิป เขียนบท แล้วพากย์เสียงทับภาพของคุณ (มีคนพูดในคลิปก็ได้ เสียงเดิมจะถูกปิด) · Storyboard เหมือนเริ่มจากสคริปต์",
    },
    music: {
      title: "ตัดตามจังหวะเพลง",
      sub: "ไม่มีเสียงพูด · ตัดภาพตามบีตเพลง",
      line: "ไม่มีเสียงพูดและไม่มีเสียงพากย์ (เสียงในคลิปถูกปิด) · ตัดภาพของคุณให้เปลี่ยนตรงจังหวะเพลงพื้นหลัง · เหมาะกับคลิปร้าน สินค้า หรือเที่ยว · ไม่ต้องถอดเสียง ไม่ใช้ AI",
    },
  },
  next: {
    highlights: "ให้ AI หาช่วงเด็ด",
    stories: "ให้ AI เสนอเรื่อง",
  },
  pill: {
    running: (k: number, n: number) => `กำลังถอดเสียง ${k}/${n} คลิป`,
    paused: (k: number, n: number) => `หยุดถอดเสียงชั่วคราว ${k}/${n} คลิป`,
    none: "ยังไม่มีคลิป",
    done: (k: number) => `ถอดเสียงครบ ${k} คลิปแล้ว`,
    pause: "หยุดชั่วคราว",
    resume: "ถอดเสียงต่อ",
  },
  drop: {
    zone: "ลากไฟล์มาวางตรงนี้",
    formats: "MP4, MOV, MP3, WAV, JPG, PNG, HEIC",
    local: "ไฟล์อยู่ในเครื่องคุณ ถอดเสียงในเครื่อง ไม่ส่งไฟล์ออกนอกเครื่อง",
    cloud: "ไฟล์อยู่ในเครื่องคุณ ส่งขึ้น cloud แค่เสียงเพื่อถอดความ",
    pictures:
      " รูป (JPG, PNG, HEIC) เป็นภาพประกอบยาว 3 วินาที · รูป HEIC จาก iPhone แอปแปลงเป็น JPG ให้ในโฟลเดอร์โปรเจกต์ ไฟล์เดิมไม่ถูกแตะ",
    pick: "เลือกไฟล์",
    link: "นำเข้าจากลิงก์",
  },
  link: {
    bad: "ลิงก์ไม่ถูกต้อง วางลิงก์คลิปที่ขึ้นต้นด้วย https:// เช่นลิงก์ YouTube หรือ TikTok",
    placeholder: "วางลิงก์ YouTube, TikTok, Facebook…",
    fetch: "ดาวน์โหลด",
    fetching: "กำลังดาวน์โหลด…",
    fetched: "ดาวน์โหลดคลิปแล้ว กำลังนำเข้า",
    owner: "ใช้ได้เฉพาะคลิปที่คุณเป็นเจ้าของ หรือได้รับอนุญาตจากเจ้าของให้นำมาใช้",
    tip: "คลิปไม่เกิน 1080p เก็บไว้ในโฟลเดอร์โปรเจกต์",
    tool: (mb: number) => ` · ครั้งแรกจะดาวน์โหลดตัวช่วย ~${mb} MB`,
  },
  grid: {
    heading: (n: number, total: string) => `${n} คลิป · รวม ${total}`,
    kinds: (n: number, speech: number, pictures: number) =>
      `${n} คลิป · พูด ${speech} · ภาพประกอบ ${pictures}`,
    unchecked: (n: number) => ` · รอตรวจ ${n}`,
    script: (l: number, b: number) => `สคริปต์ ${l}/${b} ช่วง`,
    list: "คลิปในโปรเจกต์",
    changed: "ไฟล์ถูกแก้",
    missing: "ไฟล์หายไป",
    picture: (description: string) => `ภาพประกอบ · ${description}`,
  },
  demoDone: "ถอดเสียงแล้ว (ตัวอย่าง)",
  demoTag: "ตัวอย่าง",
  stale: {
    banner: (n: number) => `${n} คลิปใช้คำเฉพาะชุดเก่า`,
    redo: (n: number) => `ถอดเสียงใหม่ ${n} คลิป`,
    started: (n: number) => `เริ่มถอดเสียงใหม่ ${n} คลิป`,
    item: 'ใช้คำเฉพาะชุดเก่า · กด "ถอดเสียงใหม่"',
  },
  look: {
    button: (n: number) => `ให้ AI ดูภาพคลิปประกอบ (${n})`,
  },
  kind: {
    picture: "ภาพประกอบ",
    speech: "มีเสียงพูด",
    facts: (sec: number, words: number) => `พูด ${sec.toFixed(1)} วิ · ${words} คำ`,
    use: "ใช้คลิปนี้เป็น",
    auto: (detected: string) => `อัตโนมัติ (${detected})`,
    asSpeech: "คลิปพูด",
    asPicture: "ภาพประกอบ",
    describe: "คำอธิบายภาพ",
    describePlaceholder: "ภาพนี้คืออะไร เช่น มือกำลังเช็ดคราบบนผ้าม่าน ระยะใกล้",
    sources: {
      ai: "AI ดูภาพจากคลิปแล้ว",
      user: "คุณเขียนเอง",
      heuristic: "เดาจากชื่อไฟล์ · พิมพ์คำอธิบายให้ AI ใช้ได้ตรงขึ้น",
      none: "ยังไม่ได้ดูภาพ",
    },
    best: (a: number, b: number) => `ช่วงคมสุด ${a.toFixed(1)}–${b.toFixed(1)} วิ`,
  },
  stabilize: {
    label: "กันสั่น",
    channel: (mode: string) => `ตามช่อง (${mode})`,
    running: (pct: number) => `กำลังกันสั่น ${pct}%`,
    waiting: "รอคิว",
    tip: "ลดภาพสั่นจากการถือกล้อง ภาพจะซูมเข้าเล็กน้อย (ไม่เกิน 1.1×) · อัตโนมัติ = ทำเฉพาะคลิปที่สั่น",
  },
  detail: {
    remove: "ลบ",
    keep: "ไม่ลบ",
    ok: "ตกลง",
    removeAsk: "เอาคลิปนี้ออกจากโปรเจกต์?",
    storiesGo: (n: number) => `ไอเดียเรื่องที่ใช้คลิปนี้ ${n} เรื่องจะถูกลบ ต้องกดเสนอเรื่องใหม่`,
    highlightsGo: (n: number) => `ช่วงเด็ดที่ AI หาไว้จากคลิปนี้ ${n} ช่วงจะถูกลบด้วย`,
    sourceKept: " (ไฟล์ต้นฉบับในเครื่องไม่ถูกลบ นำเข้าใหม่ได้ทุกเมื่อ)",
    inUse: (titles: string) => `ลบไม่ได้ คลิป ${titles} ใช้ฟุตเทจนี้อยู่ ลบคลิปนั้นก่อน (ขั้น Storyboard)`,
    inUseFlash: (title: string) => `ลบไม่ได้ คลิป "${title}" ใช้ฟุตเทจนี้อยู่`,
    removed: (name: string) => `ลบ ${name} ออกจากโปรเจกต์แล้ว`,
    waitStories: "รอ AI เสนอเรื่องเสร็จก่อน แล้วค่อยลบคลิป",
    waitHighlights: "รอ AI หาช่วงเด็ดเสร็จก่อน แล้วค่อยลบคลิป",
    missing: "หาไฟล์ต้นฉบับไม่เจอ (ถูกย้ายหรือลบ)",
    changed: "ไฟล์ต้นฉบับถูกแก้ไขหลังนำเข้า",
    relinkHint: "เลือกไฟล์ตัวเดิมจากที่ใหม่ ข้อความที่ถอดไว้จะยังใช้ได้",
    size: (w: number, h: number, duration: string) => `${w}×${h} · ${duration} ·`,
    engine: "ถอดเสียงด้วย",
    engineChannel: "ตามช่อง",
    engineApp: "ตามตั้งค่าแอป",
    engineCloud: "ElevenLabs (cloud)",
    engineLocal: "Whisper ในเครื่อง",
    effectiveCloud: " (ElevenLabs)",
    effectiveLocal: " (Whisper ในเครื่อง)",
    retranscribe: "ถอดเสียงใหม่",
    retranscribed: "เริ่มถอดเสียงคลิปนี้ใหม่แล้ว",
    by: (model: string) => `ถอดโดย ${model}`,
    transcribing: "กำลังถอดเสียง…",
    queued: "รอคิวถอดเสียง",
    queuedPaused: "หยุดถอดเสียงชั่วคราว",
    skip: "ไม่ต้องถอด",
    notTranscribed: "ยังไม่ได้ถอดเสียงคลิปนี้",
    transcribe: "ถอดเสียง",
    failed: "ถอดเสียงไม่สำเร็จ",
    noAudio: "ไม่มีเสียง · ใช้เป็นภาพประกอบ",
    noSummary: "AI ยังไม่ได้สรุปคลิปนี้",
    fillerTip: "คำที่ขีดฆ่า = คำติดปากที่ AI จะตัดออกให้อัตโนมัติ",
    proxyLow: "ตัวอย่างเล่นจากไฟล์ตัวอย่างความละเอียดต่ำ — ",
    proxyCancelled: "ตัวอย่างเล่นจากไฟล์ต้นฉบับ (ยกเลิกไฟล์ตัวอย่างแล้ว)",
    proxyOriginal: "ตัวอย่างเล่นจากไฟล์ต้นฉบับ อาจกระตุก — ",
    proxyBuilding: (pct: number) => `กำลังทำไฟล์ตัวอย่าง ${pct}%`,
    proxyRetry: "ทำไฟล์ตัวอย่าง",
    proxyCancel: "ยกเลิก",
  },
} as const;

/** Picture clips and speech clips by their detected (or chosen) kind. */
function kindCounts(footage: readonly FootageItem[]) {
  let pictures = 0;
  let speech = 0;
  let speechSec = 0;
  for (const item of footage) {
    const kind = item.visual?.kind;
    if (kind === "visual") pictures += 1;
    else if (kind === "speech") {
      speech += 1;
      speechSec += item.visual?.speechSec ?? 0;
    }
  }
  return { pictures, speech, speechSec };
}

/**
 * Voice-over suits footage of at least three picture clips with little speech: under 20 s of
 * it, or three picture clips (at least) for every speech clip.
 */
export function voiceOverRecommended(footage: readonly FootageItem[]): boolean {
  const { pictures, speech, speechSec } = kindCounts(footage);
  if (pictures < 3) return false;
  return speechSec < 20 || pictures >= 3 * Math.max(1, speech);
}

const conceptKind = (concept: unknown): string | undefined =>
  typeof concept === "object" && concept !== null
    ? ((concept as Record<string, unknown>).kind as string | undefined)
    : undefined;

/** The voice mode the project uses now. */
export function currentVoiceMode(project: Project): StoryMode {
  if (project.storyMode) return project.storyMode;
  const concepts = project.storyOptions.map((option) => option.concept).filter(Boolean);
  if (concepts.some((concept) => conceptKind(concept) === "footage-vo")) return "footage-vo";
  if (concepts.length > 0) return "speech";
  return voiceOverRecommended(project.footage) ? "footage-vo" : "speech";
}

/** Whether the voice-mode cards show. */
export function showVoiceCards(project: Project, mode: StoryMode): boolean {
  if (project.startMode === "longform") return false;
  return (
    project.startMode === "footage" ||
    project.startMode === "footage-vo" ||
    project.footage.some((item) => item.visual?.kind === "visual") ||
    mode === "music"
  );
}

/** The transcription pill over imported media. */
export function transcriptionPill(
  footage: readonly FootageItem[],
  paused: boolean,
): { text: string; busy: boolean } {
  const media = footage.filter((item) => item.media?.hash);
  if (media.length === 0) return { text: FOOTAGE_TEXTS.pill.none, busy: false };
  const finished = media.filter(
    (item) => item.transcriptStatus === "done" || item.transcriptStatus === "no-audio",
  ).length;
  const busy = media.some(
    (item) => item.transcriptStatus === "queued" || item.transcriptStatus === "running",
  );
  if (busy) {
    const text = paused
      ? FOOTAGE_TEXTS.pill.paused(finished, media.length)
      : FOOTAGE_TEXTS.pill.running(finished, media.length);
    return { text, busy };
  }
  return { text: FOOTAGE_TEXTS.pill.done(finished), busy: false };
}

export const clockOf = (sec: number): string => {
  const whole = Math.max(0, Math.round(sec));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
};

const secondsOfClock = (text: string | undefined): number => {
  const match = /^(\d+):(\d{2})$/.exec((text ?? "").trim());
  return match ? Number(match[1]) * 60 + Number(match[2]) : 0;
};

/** The grid's heading and kinds line. */
export function gridHeading(footage: readonly FootageItem[]): { heading: string; kinds: string } {
  const total = footage.reduce(
    (sum, item) =>
      sum + (item.media?.hash ? (item.media.durationSec ?? 0) : secondsOfClock(item.duration)),
    0,
  );
  const { pictures, speech } = kindCounts(footage);
  const unchecked = footage.filter((item) => !item.visual?.kind).length;
  const kinds =
    FOOTAGE_TEXTS.grid.kinds(footage.length, speech, pictures) +
    (unchecked > 0 ? FOOTAGE_TEXTS.grid.unchecked(unchecked) : "");
  return { heading: FOOTAGE_TEXTS.grid.heading(footage.length, clockOf(total)), kinds };
}

/** Picture clips whose description came neither from the AI nor from the creator. */
export function undescribedPictures(footage: readonly FootageItem[]): number {
  return footage.filter(
    (item) =>
      item.media?.hash &&
      item.visual?.kind === "visual" &&
      item.visual.source !== "ai" &&
      item.visual.source !== "user",
  ).length;
}

/**
 * What the automatic look would add: transcribed or silent clips without a picture record, and
 * picture clips without their steady stretch or a description. Null while anything is queued or
 * being transcribed, or when nothing is missing.
 */
export function lookNeeded(footage: readonly FootageItem[]): string | null {
  const media = footage.filter((item) => item.media?.hash);
  if (
    media.some((item) => item.transcriptStatus === "queued" || item.transcriptStatus === "running")
  ) {
    return null;
  }
  const unrecorded = media.filter(
    (item) =>
      !item.visual && (item.transcriptStatus === "done" || item.transcriptStatus === "no-audio"),
  ).length;
  const unfinished = media.filter(
    (item) => item.visual?.kind === "visual" && (!item.visual.best || !item.visual.description),
  ).length;
  return unrecorded + unfinished > 0 ? `${unrecorded}:${unfinished}` : null;
}

/** Demo items (no media, a `transcribing` mark) one tick on: +4, done at 100. */
export function advanceDemo(footage: readonly FootageItem[]): FootageItem[] | null {
  let changed = false;
  const next = footage.map((item) => {
    if (item.media?.hash || typeof item.transcribing !== "number" || item.transcribing >= 100) {
      return item;
    }
    changed = true;
    const transcribing = Math.min(100, item.transcribing + 4);
    return transcribing >= 100
      ? {
          ...item,
          transcribing,
          transcriptStatus: "done" as const,
          note: FOOTAGE_TEXTS.demoDone,
          beatTag: { text: FOOTAGE_TEXTS.demoTag, tone: "plain" as const },
        }
      : { ...item, transcribing };
  });
  return changed ? next : null;
}
