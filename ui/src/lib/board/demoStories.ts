// The sample stories the story step offers outside the desktop app, where there is no imported
// footage to read, and the scenes a clip made from one of them starts with. Sample data only:
// they carry no AI concept, so no storyboard is ever built from them.
import type { DisplayScene, StoryOption, Tone } from "../project/types";

const GRADIENTS = [
  "linear-gradient(135deg, #60A5FA, #2563EB)",
  "linear-gradient(135deg, #F472B6, #DB2777)",
  "linear-gradient(135deg, #34D399, #059669)",
  "linear-gradient(135deg, #FBBF24, #D97706)",
];

interface Sample {
  id: string;
  kind: string;
  tone: Tone;
  title: string;
  shortTitle: string;
  durationSec: number;
  outline: [string, string][];
}

const SAMPLES: readonly Sample[] = [
  {
    id: "demo-1",
    kind: "เล่าเรื่อง",
    tone: "blue",
    title: "ร้านกาแฟลับในซอยที่คั่วเมล็ดเองทุกเช้า",
    shortTitle: "ร้านกาแฟลับ",
    durationSec: 45,
    outline: [
      ["HOOK", "เปิดด้วยกลิ่นกาแฟคั่วตอนเช้า"],
      ["POINT", "เจ้าของเล่าว่าทำไมคั่วเอง"],
      ["เคสจริง", "ลูกค้าประจำชิมเมนูเด่น"],
      ["CLOSER", "ชวนแวะมาลองก่อนของหมด"],
    ],
  },
  {
    id: "demo-2",
    kind: "สอน / How-to",
    tone: "green",
    title: "3 ขั้นชงลาเต้ให้ฟองนุ่มแบบร้าน",
    shortTitle: "ชงลาเต้ 3 ขั้น",
    durationSec: 30,
    outline: [
      ["HOOK", "ฟองนมแบบนี้ทำที่บ้านได้"],
      ["POINT", "ตีฟองนมให้ได้อุณหภูมิ"],
      ["CLOSER", "เทเป็นลายง่าย ๆ"],
    ],
  },
  {
    id: "demo-3",
    kind: "รีวิว / ขายของ",
    tone: "orange",
    title: "เมนูใหม่ลาเต้ส้มยูซุ คุ้มไหมกับราคา",
    shortTitle: "ลาเต้ส้มยูซุ",
    durationSec: 60,
    outline: [
      ["HOOK", "แก้วนี้ขายหมดทุกวัน"],
      ["POINT", "รสชาติและราคา"],
      ["เคสจริง", "เทียบกับเมนูเดิม"],
      ["CLOSER", "ใครควรลอง"],
    ],
  },
];

/** A fresh sample set: three stories, the first chosen in `ratio`. */
export function demoStoryOptions(ratio: StoryOption["ratios"][number]): StoryOption[] {
  return SAMPLES.map((sample, i) => ({
    id: sample.id,
    kind: sample.kind,
    tone: sample.tone,
    durationSec: sample.durationSec,
    title: sample.title,
    shortTitle: sample.shortTitle,
    shots: sample.outline.map(([label, hint], k) => ({
      label,
      hint,
      gradient: GRADIENTS[(i + k) % GRADIENTS.length]!,
    })),
    coverage: { text: "ตัวอย่าง · ยังไม่ได้ใช้ฟุตเทจจริง", level: "warn" },
    outline: sample.outline.map(([k, v]) => ({ k, v })),
    selected: i === 0,
    ratios: i === 0 ? [ratio] : [],
  }));
}

const clock = (sec: number): string =>
  `${Math.floor(sec / 60)}:${String(sec % 60).padStart(2, "0")}`;

/** The scenes of a clip made from an option without a concept: one per outline row. */
export function demoClipScenes(option: StoryOption): DisplayScene[] {
  const rows = option.outline.length > 0 ? option.outline : [{ k: "HOOK", v: option.title }];
  const each = Math.max(2, Math.round((option.durationSec || rows.length * 5) / rows.length));
  return rows.map((row, i) => ({
    id: `sc-${i + 1}`,
    kind: row.k,
    tone: i === 0 ? "purple" : "blue",
    gradient: GRADIENTS[i % GRADIENTS.length]!,
    start: clock(i * each),
    end: clock((i + 1) * each),
    text: row.v,
    status: "review",
    tags: [],
    framing: "face",
    options: { subtitles: true, broll: true, matte: false, zoom: true },
    chat: [],
  }));
}
