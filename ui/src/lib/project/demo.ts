// Demo content for the browser preview (outside the desktop app): three channels and five
// projects, one at each stage of the wizard. Never written to the desktop store.
import { cutToLimit } from "../thai/graphemes";
import { scriptForBeats } from "./beats";
import { channelInitials } from "./channels";
import { defaultChannel } from "./defaults";
import { newProject } from "./newProject";
import type { Channel, Clip, ChannelList, FootageItem, Project, StoryOption } from "./types";

function channel(id: string, name: string, color: [string, string], about: string): Channel {
  const c = defaultChannel(id, name, channelInitials(name), color);
  c.profile = { ...c.profile, about, tone: ["เป็นกันเอง"] };
  return c;
}

function footage(id: string, name: string, duration: string, text: string): FootageItem {
  return {
    id,
    name,
    duration,
    note: "ถอดเสียงแล้ว",
    beatTag: { text: "POINT", tone: "blue" },
    media: {
      path: `/demo/${name}`,
      hash: `demo-${id}`,
      width: 1080,
      height: 1920,
      durationSec: 40,
      hasAudio: true,
    },
    transcriptStatus: "done",
    transcript: [{ t: "0:00", parts: [{ text }] }],
    sourceState: "ok",
  };
}

function story(id: string, title: string): StoryOption {
  return {
    id,
    kind: "เล่าเรื่อง",
    tone: "blue",
    durationSec: 45,
    title,
    shortTitle: cutToLimit(title, 18),
    shots: [{ label: "คลิป 1", gradient: "linear-gradient(135deg, #60A5FA, #2563EB)" }],
    coverage: { text: "ใช้คลิปจริง 2 จาก 2", level: "ok" },
    outline: [
      { k: "HOOK", v: "เปิดด้วยคำถามที่คนดูสงสัย" },
      { k: "POINT", v: "เล่าวิธีทำทีละขั้น" },
    ],
    selected: true,
    ratios: ["9:16"],
  };
}

function clip(storyOption: StoryOption, rendered: boolean): Clip {
  const c: Clip = {
    id: `clip-${storyOption.id}`,
    storyOptionId: storyOption.id,
    title: storyOption.title,
    ratios: ["9:16"],
    scenes: [
      {
        id: "sc-1",
        kind: "HOOK",
        tone: "purple",
        start: "0:00",
        end: "0:04",
        text: "รู้ไหม ข้าวผัดร้านนี้ใช้ไฟแรงแค่ไหน",
        status: "approved",
        tags: [],
        framing: "full",
        options: { subtitles: true, broll: false, matte: false, zoom: true },
        chat: [],
      },
    ],
    hookText: "ข้าวผัดไฟแรงที่สุดในซอย",
  };
  if (rendered) {
    c.renders = {
      "9:16": {
        outPath: "/demo/render.mp4",
        durationSec: 45,
        width: 1080,
        height: 1920,
        size: 56_250_000,
        captions: true,
      },
    };
  }
  return c;
}

function project(base: Project, patch: Partial<Project>): Project {
  const next: Project = { ...base, ...patch };
  delete next.draft;
  return next;
}

/** The demo channels and projects; the first channel is active. */
export function demoState(): ChannelList & { projects: Project[] } {
  const food = channel(
    "demo-food",
    "กินเที่ยวกับมิน",
    ["#FB7185", "#E11D48"],
    "พาชิมร้านอร่อยริมทางทั่วกรุงเทพ",
  );
  const tech = channel(
    "demo-tech",
    "Tech ง่ายนิดเดียว",
    ["#60A5FA", "#2563EB"],
    "อธิบายแก็ดเจ็ตให้คนทั่วไปเข้าใจ",
  );
  const fit = channel("demo-fit", "ฟิตที่บ้าน", ["#34D399", "#059669"], "ท่าออกกำลังกายง่าย ๆ ที่บ้าน");

  const p1 = newProject(tech, "demo-script", "script", "มือถือรุ่นใหม่ คุ้มไหม");
  p1.brief = { ...p1.brief, topic: "รีวิวมือถือรุ่นใหม่แบบสั้น" };
  p1.script = scriptForBeats(p1.beats).map((line, i) => ({
    ...line,
    text: i === 0 ? "มือถือราคาหมื่นต้น ๆ ตัวนี้ ถ่ายรูปกลางคืนสู้เรือธงได้จริงเหรอ" : "",
  }));
  p1.status = { text: "ร่างสคริปต์", tone: "plain" };

  const p2 = project(newProject(food, "demo-footage", "footage"), {
    title: "ข้าวผัดปูเจ้าเด็ด",
    footage: [footage("v1", "ร้านข้าวผัด-01.mp4", "0:40", "วันนี้มากินข้าวผัดปูเจ้าดังในซอยครับ")],
    lastFootageNo: 1,
    status: { text: "ถอดเสียงแล้ว 1 คลิป", tone: "blue" },
  });

  const s3 = story("demo-story-noodle", "ก๋วยเตี๋ยวเรือ 3 ร้านในซอยเดียว");
  const p3 = project(newProject(food, "demo-story", "footage"), {
    title: "ตะลุยก๋วยเตี๋ยวเรือ",
    step: 4,
    footage: [
      footage("v1", "เรือ-01.mp4", "0:52", "ร้านแรกน้ำซุปเข้มมาก"),
      footage("v2", "เรือ-02.mp4", "0:47", "ร้านที่สองเส้นเหนียวนุ่ม"),
    ],
    lastFootageNo: 2,
    storyOptions: [s3],
    clips: [clip(s3, false)],
    status: { text: "กำลังแก้ Storyboard", tone: "purple" },
  });

  const s4 = story("demo-story-plank", "แพลงก์ 30 วินาทีให้ถูกท่า");
  const p4 = project(newProject(fit, "demo-finish", "footage"), {
    title: "แพลงก์ให้ถูกท่า",
    step: 5,
    footage: [footage("v1", "แพลงก์.mp4", "1:05", "หลังต้องตรง อย่าให้สะโพกตก")],
    lastFootageNo: 1,
    storyOptions: [s4],
    clips: [clip(s4, false)],
    status: { text: "เลือกเพลงและตกแต่ง", tone: "cyan" },
  });

  const s5 = story("demo-story-charger", "ที่ชาร์จเร็ว เลือกยังไงไม่ให้แบตเสื่อม");
  const p5 = project(newProject(tech, "demo-done", "footage"), {
    title: "เลือกที่ชาร์จเร็ว",
    step: 7,
    footage: [footage("v1", "ที่ชาร์จ.mp4", "0:58", "ดูตัวเลขวัตต์ก่อนซื้อทุกครั้ง")],
    lastFootageNo: 1,
    storyOptions: [s5],
    clips: [clip(s5, true)],
    status: { text: "เสร็จแล้ว", tone: "green" },
    thumb: "linear-gradient(135deg, #60A5FA, #2563EB)",
  });

  return { channels: [food, tech, fit], activeChannelId: food.id, projects: [p1, p2, p3, p4, p5] };
}
