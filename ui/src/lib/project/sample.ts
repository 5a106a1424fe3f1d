// The sample shown to a new desktop user: a small coffee-shop channel and one finished project
// whose pictures and finished render the sample download puts in the project's `sample` folder.
import { scriptForBeats } from "./beats";
import { defaultChannel } from "./defaults";
import {
  SAMPLE_CHANNEL_ABOUT,
  SAMPLE_CHANNEL_ID,
  SAMPLE_CLIP_ID,
  SAMPLE_PROJECT_ID,
  SAMPLE_STORY_ID,
  sampleGaps,
} from "./sampleIds";
import type {
  Beat,
  Channel,
  Clip,
  FootageItem,
  Project,
  StoryOption,
  VoiceoverBoard,
} from "./types";

export { SAMPLE_CHANNEL_ID, SAMPLE_CLIP_ID, SAMPLE_PROJECT_ID, SAMPLE_STORY_ID };

/** The project sub-folder the sample download writes into. */
export const SAMPLE_MEDIA_FOLDER = "sample";

export interface SamplePicture {
  /** File name inside the project's `sample` folder (the name the download is asked to save). */
  file: string;
  description: string;
  tags: string[];
}

/** The pictures of the sample project, one per scene, in playing order. */
export const SAMPLE_PICTURES: readonly SamplePicture[] = [
  { file: "cafe-01.jpg", description: "กาแฟลาเต้อาร์ตบนโต๊ะไม้ แสงเช้า", tags: ["กาแฟ", "ลาเต้", "เช้า"] },
  { file: "cafe-02.jpg", description: "เมล็ดกาแฟคั่วในมือ ระยะใกล้", tags: ["เมล็ดกาแฟ", "คั่ว"] },
  { file: "cafe-03.jpg", description: "บาริสต้าชงกาแฟด้วยดริปเปอร์", tags: ["ชงกาแฟ", "ดริป"] },
  { file: "cafe-04.jpg", description: "มุมนั่งริมหน้าต่างในร้าน", tags: ["ร้านกาแฟ", "บรรยากาศ"] },
  { file: "cafe-05.jpg", description: "แก้วกาแฟกับป้ายร้านหน้าประตู", tags: ["หน้าร้าน", "กาแฟ"] },
];

const PICTURE_WIDTH = 1080;
const PICTURE_HEIGHT = 1920;
const PICTURE_SEC = 3;
const SAMPLE_CREDIT = "ภาพตัวอย่างจาก Zorvik ใช้ในโปรเจกต์ตัวอย่างเท่านั้น";

/** The sample's finished video as the download's manifest names it (20 s, 360×640). */
export const SAMPLE_VIDEO = {
  file: "sample-finished.mp4",
  durationSec: 20,
  width: 360,
  height: 640,
};

export function samplePicturePath(projectDir: string, file: string): string {
  const sep = projectDir.includes("\\") && !projectDir.includes("/") ? "\\" : "/";
  return `${projectDir.replace(/[\\/]+$/, "")}${sep}${SAMPLE_MEDIA_FOLDER}${sep}${file}`;
}

// ---------------------------------------------------------------------------------------------
// Channel

export function sampleChannel(): Channel {
  const channel = defaultChannel(SAMPLE_CHANNEL_ID, "ร้านกาแฟของฉัน", "ก", ["#F59E0B", "#B45309"]);
  channel.style.brand = { ...channel.style.brand, color: "#B45309", colorGrade: "warm" };
  channel.style.defaultLengthSec = 30;
  channel.profile = {
    about: SAMPLE_CHANNEL_ABOUT,
    audience: ["คนทำงานที่แวะซื้อกาแฟตอนเช้า", "คนรักกาแฟดริป"],
    tone: ["อบอุ่น", "เป็นกันเอง", "สั้น กระชับ"],
    bannedWords: "",
    masterPrompt: "เล่าเหมือนเจ้าของร้านคุยกับลูกค้าประจำ ใช้ภาษาง่าย ไม่ขายของตรง ๆ",
  };
  return channel;
}

// ---------------------------------------------------------------------------------------------
// Project

interface SampleBeat {
  beat: Beat;
  line: string;
  keyword: string;
}

const SAMPLE_BEATS: SampleBeat[] = [
  {
    beat: { id: "sample-b1", kind: "hook", label: "HOOK", durationSec: 6 },
    line: "แก้วแรกของวัน ต้องอร่อยตั้งแต่จิบแรก",
    keyword: "จิบแรก",
  },
  {
    beat: { id: "sample-b2", kind: "point", label: "เมล็ดกาแฟ", durationSec: 6 },
    line: "เราคั่วเมล็ดเองทุกสัปดาห์ กลิ่นเลยหอมสดเสมอ",
    keyword: "คั่วเอง",
  },
  {
    beat: { id: "sample-b3", kind: "point", label: "ชงทีละแก้ว", durationSec: 6 },
    line: "ชงทีละแก้ว ไม่รีบ ให้รสชาติออกมาครบ",
    keyword: "ทีละแก้ว",
  },
  {
    beat: { id: "sample-b4", kind: "point", label: "บรรยากาศ", durationSec: 6 },
    line: "มุมริมหน้าต่างนี้ แดดเช้าส่องพอดีกับกาแฟร้อน",
    keyword: "แดดเช้า",
  },
  {
    beat: { id: "sample-b5", kind: "closer", label: "CLOSER", durationSec: 6 },
    line: "ผ่านมาแถวนี้ แวะมารับแก้วโปรดของคุณได้ทุกเช้า",
    keyword: "ทุกเช้า",
  },
];

const SAMPLE_HOOK = "แก้วแรกของวัน ต้องอร่อยตั้งแต่จิบแรก";
const SCENE_SEC = SAMPLE_VIDEO.durationSec / SAMPLE_BEATS.length;

function sampleFootage(): FootageItem[] {
  return SAMPLE_PICTURES.map((picture, i) => ({
    id: `v${i + 1}`,
    name: picture.file,
    duration: "0:03",
    note: "ภาพตัวอย่าง",
    beatTag: { text: SAMPLE_BEATS[i].beat.label, tone: "plain" },
    media: {
      path: `${SAMPLE_MEDIA_FOLDER}/${picture.file}`,
      relPath: `${SAMPLE_MEDIA_FOLDER}/${picture.file}`,
      hash: `sample-${picture.file.replace(/\.[^.]+$/, "")}`,
      width: PICTURE_WIDTH,
      height: PICTURE_HEIGHT,
      durationSec: PICTURE_SEC,
      hasAudio: false,
    },
    transcriptStatus: "no-audio",
    sourceState: "ok",
    visual: {
      kind: "visual",
      speechSec: 0,
      words: 0,
      description: picture.description,
      tags: picture.tags,
      source: "user",
      confidence: "high",
      best: { start: 0, end: PICTURE_SEC },
    },
    credit: SAMPLE_CREDIT,
  }));
}

function sampleStory(): StoryOption {
  return {
    id: SAMPLE_STORY_ID,
    kind: "เสียงพากย์ AI · ภาพของร้าน",
    tone: "purple",
    durationSec: SAMPLE_VIDEO.durationSec,
    title: "กาแฟแก้วโปรดตอนเช้า",
    shortTitle: "กาแฟตอนเช้า",
    shots: SAMPLE_PICTURES.map((picture) => ({ label: picture.file.replace(/\.[^.]+$/, "") })),
    coverage: { text: "ใช้ภาพจริง 5 จาก 5", level: "ok" },
    outline: SAMPLE_BEATS.map(({ beat, line }) => ({ k: beat.label, v: line })),
    selected: true,
    ratios: ["9:16"],
  };
}

/** The voice-over board of the sample clip (built-in, also used to refill it). */
export function sampleVoiceover(): VoiceoverBoard {
  return {
    scenes: SAMPLE_BEATS.map(({ beat, line, keyword }, i) => {
      const picture = SAMPLE_PICTURES[i];
      return {
        id: `sample-vo${i + 1}`,
        beat: beat.label,
        kind: beat.kind,
        text: line,
        highlights: [keyword],
        query: "",
        visualHint: "own",
        visual: {
          kind: "image",
          source: "own",
          path: `${SAMPLE_MEDIA_FOLDER}/${picture.file}`,
          label: picture.file,
          key: `own-v${i + 1}@0`,
          width: PICTURE_WIDTH,
          height: PICTURE_HEIGHT,
          motion: "zoom-in",
        },
        holdSec: SCENE_SEC,
      };
    }),
    gapSec: 0.25,
    tailSec: 0.6,
    warnings: [],
    createdAt: 0,
    fromFootage: true,
  };
}

/** The 9:16 render record of the sample clip: the bundled finished video. */
function sampleClip(): Clip {
  const mss = (sec: number) => `0:${String(Math.round(sec)).padStart(2, "0")}`;
  return {
    id: SAMPLE_CLIP_ID,
    storyOptionId: SAMPLE_STORY_ID,
    title: "กาแฟแก้วโปรดตอนเช้า",
    ratios: ["9:16"],
    scenes: SAMPLE_BEATS.map(({ beat, line }, i) => ({
      id: `sample-vo${i + 1}`,
      kind: beat.label,
      tone: beat.kind === "hook" ? "purple" : beat.kind === "closer" ? "red" : "blue",
      start: mss(i * SCENE_SEC),
      end: mss((i + 1) * SCENE_SEC),
      text: line,
      status: "approved",
      tags: [],
      framing: "full",
      options: { subtitles: true, broll: false, matte: false, zoom: true },
      chat: [],
    })),
    voiceover: sampleVoiceover(),
    hookText: SAMPLE_HOOK,
    keywords: SAMPLE_BEATS.map(({ keyword }, i) => ({
      id: `sample-kw${i + 1}`,
      sceneId: `sample-vo${i + 1}`,
      offsetSec: 0.5,
      word: keyword,
      text: keyword,
      ai: true,
    })),
    // No render until the download has put the finished video in the project's folder.
    renders: {},
    postCaption: {
      caption: "แก้วแรกของวันที่ร้านเรา คั่วเอง ชงทีละแก้ว แวะมาจิบด้วยกันนะ ☕",
      hashtags: ["#ร้านกาแฟ", "#กาแฟดริป", "#กาแฟตอนเช้า", "#คาเฟ่ในซอย"],
      at: 0,
    },
  };
}

/** The finished sample project in the given channel. */
export function sampleProject(channelId: string): Project {
  const beats = SAMPLE_BEATS.map(({ beat }) => ({ ...beat }));
  const lines = new Map(SAMPLE_BEATS.map(({ beat, line }) => [beat.id, line]));
  return {
    id: SAMPLE_PROJECT_ID,
    channelId,
    title: "ตัวอย่าง · กาแฟแก้วโปรดตอนเช้า",
    step: 7,
    updated: "ตัวอย่าง",
    status: { text: "เสร็จแล้ว · ตัวอย่าง", tone: "green" },
    startMode: "footage-vo",
    storyMode: "footage-vo",
    thumb: "linear-gradient(135deg, #F59E0B, #B45309)",
    brief: {
      topic: "กาแฟแก้วโปรดตอนเช้าของร้าน",
      note: "",
      lengthPreset: 30,
      customLengthSec: 30,
      ratio: "9:16",
      speaker: "ai-voice",
    },
    override: { speaker: "ai-voice" },
    templateId: "ai",
    beats,
    script: scriptForBeats(beats).map((row) => ({ ...row, text: lines.get(row.beatId) ?? "" })),
    footage: sampleFootage(),
    lastFootageNo: SAMPLE_PICTURES.length,
    storyOptions: [sampleStory()],
    clips: [sampleClip()],
  };
}

/**
 * The sample project with its clip's voice-over board put back from the built-in data when it
 * went missing, and a 9:16 render that names no file on disk taken away; any other project (or
 * a sound sample) as it is.
 */
export function refillSampleProject(project: Project): Project {
  const gaps = sampleGaps(project);
  if (!gaps) return project;
  const filled: Clip = { ...project.clips[gaps.index] };
  if (gaps.voiceover) filled.voiceover = sampleVoiceover();
  if (gaps.standInRender) {
    const { "9:16": _standIn, ...renders } = filled.renders ?? {};
    filled.renders = renders;
  }
  const clips = project.clips.slice();
  clips[gaps.index] = filled;
  return { ...project, clips };
}

/**
 * The sample project with its pictures' paths (footage and voice-over scene pictures) made
 * absolute inside the project folder, once the download has put them there.
 */
export function withSamplePaths(project: Project, projectDir: string): Project {
  const prefix = `${SAMPLE_MEDIA_FOLDER}/`;
  const absolute = (path: unknown) =>
    typeof path === "string" && path.startsWith(prefix)
      ? samplePicturePath(projectDir, path.slice(prefix.length))
      : undefined;
  let changed = false;
  const footage = project.footage.map((item) => {
    const path = absolute(item.media?.path);
    if (path === undefined) return item;
    changed = true;
    return { ...item, media: { ...item.media, path } };
  });
  const clips = project.clips.map((clip) => {
    if (!clip.voiceover) return clip;
    let touched = false;
    const scenes = clip.voiceover.scenes.map((scene) => {
      const visual = scene.visual as { path?: unknown } | undefined;
      const path = absolute(visual?.path);
      if (path === undefined) return scene;
      touched = true;
      return { ...scene, visual: { ...visual, path } };
    });
    if (!touched) return clip;
    changed = true;
    return { ...clip, voiceover: { ...clip.voiceover, scenes } };
  });
  return changed ? { ...project, footage, clips } : project;
}
