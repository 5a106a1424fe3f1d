// One finished page per theme preset, built for the frame's orientation: the reference a scene's
// AI is shown for its channel's theme (the classes, the set, the caption tag of that look).
import { withSet } from "./blocks";
import { DEFAULT_KIT_CAST, defaultSet } from "./cast";
import {
  dashboard,
  dataTable,
  letterTiles,
  nodeDiagram,
  roomTitle,
  stickyBoard,
  vsSplit,
} from "./examples";
import type { FrameSize } from "./theme";

export interface StyleSample {
  /** A letter and the preset, as in `A-meeting-room`. */
  id: string;
  preset: string;
  /** The pattern the sample is built on. */
  pattern: string;
  source: string;
}

type Maker = (frame: FrameSize) => string;

const SAMPLES: readonly { letter: string; preset: string; pattern: string; make: Maker }[] = [
  {
    letter: "A",
    preset: "meeting-room",
    pattern: "room-screen",
    make: (frame) =>
      withSet(
        roomTitle({
          kicker: "TECH WORK 101",
          title: "แผนงานไตรมาสนี้",
          mark: "ไตรมาสนี้",
          sub: "ทีมเดียวกัน เป้าเดียวกัน",
        }),
        defaultSet(DEFAULT_KIT_CAST, frame),
      ),
  },
  {
    letter: "B",
    preset: "info-blue",
    pattern: "data-table",
    make: () =>
      dataTable({
        title: "ค่าใช้จ่ายต่อเดือน",
        rows: [
          { label: "จ้างตัดต่อ", value: 12000, unit: " บาท" },
          { label: "ทำเองทั้งหมด", value: 0, unit: " บาท" },
          { label: "ใช้ AI ช่วย", value: 900, unit: " บาท" },
        ],
      }),
  },
  {
    letter: "C",
    preset: "sticky-vs",
    pattern: "vs-split",
    make: () =>
      vsSplit({
        left: { title: "ถ่ายเอง", points: ["คุมภาพได้", "ใช้เวลานาน"] },
        right: { title: "ใช้สต็อก", points: ["เร็ว", "ภาพซ้ำคนอื่น"] },
        caption: "เลือกแบบไหนดี?",
      }),
  },
  {
    letter: "D",
    preset: "dark-diagram",
    pattern: "node-diagram",
    make: () =>
      nodeDiagram({ centre: "ระบบหลังบ้าน", nodes: ["สต็อก", "ออเดอร์", "จัดส่ง", "บัญชี", "แชต"] }),
  },
  {
    letter: "E",
    preset: "desk-notes",
    pattern: "sticky-board",
    make: () =>
      withSet(
        stickyBoard({
          title: "ก่อนกดโพสต์",
          notes: ["เช็กซับ", "ใส่เพลง", "ทำปก"],
          top: true,
        }),
        { scene: "desk", cast: [] },
      ),
  },
  {
    letter: "F",
    preset: "pop-letters",
    pattern: "letter-tiles",
    make: () => letterTiles({ word: "FOCUS", caption: "คำเดียวที่ต้องจำ" }),
  },
  {
    letter: "G",
    preset: "white-dashboard",
    pattern: "dashboard",
    make: () =>
      dashboard({
        title: "ภาพรวมเดือนนี้",
        cards: [
          { label: "ยอดวิว", value: 125000 },
          { label: "ผู้ติดตามใหม่", value: 3400 },
          { label: "ยอดแชร์", value: 860 },
          { label: "ดูจนจบ", value: 41, suffix: "%" },
        ],
        caption: "โตขึ้นทุกสัปดาห์",
      }),
  },
];

/** One finished example per non-classic preset, for the frame's orientation. */
export function styleSamples(frame: FrameSize): StyleSample[] {
  return SAMPLES.map((s) => ({
    id: `${s.letter}-${s.preset}`,
    preset: s.preset,
    pattern: s.pattern,
    source: s.make(frame),
  }));
}

/** The sample of one preset; none for the classic look. */
export function styleSample(preset: string, frame: FrameSize): StyleSample | undefined {
  return styleSamples(frame).find((s) => s.preset === preset);
}
