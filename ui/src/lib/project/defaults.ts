// What every built-in channel starts from: the look, the editing rules, the voice, the structure
// templates, and the avatar colours of new channels.
import type {
  Beat,
  Channel,
  ChannelStyle,
  ChannelVoice,
  EditingRules,
  StructureTemplate,
} from "./types";

export const NEW_PROJECT_TITLE = "โปรเจกต์ใหม่";

/**
 * The longest project title the page accepts, in characters (code points). A longer title, typed
 * or pasted, is cut between whole characters: the field's own `maxLength` would cut inside a Thai
 * syllable, leaving a vowel or tone mark behind.
 */
export const MAX_TITLE_CHARS = 80;
export const DEFAULT_TEMPLATE_ID = "tpl-hook3";

export function defaultStyle(): ChannelStyle {
  return {
    theme: "bold-pop",
    subtitle: {
      font: "Kanit SemiBold",
      size: 82,
      color: "#FFFFFF",
      outline: "stroke",
      position: "bottom",
      lineBreak: "phrase",
      emphasis: "color-pop",
    },
    hook: { length: 4, effect: "pop", dimBackground: true, font: "Kanit Bold" },
    brand: { color: "#E11D48", colorGrade: "vivid", music: "soft" },
    defaultRatio: "9:16",
    defaultLengthSec: 60,
  };
}

export function defaultRules(): EditingRules {
  return {
    removeFillers: true,
    fillerWords: ["เออ", "อื้ม", "แบบ"],
    removeSilence: true,
    silenceThresholdSec: 0.4,
    bestTake: true,
    keepLaughter: false,
  };
}

export function defaultVoice(): ChannelVoice {
  return { voiceId: "", speed: "normal", dubLanguages: ["ไทย"] };
}

function beat(id: string, kind: string, label: string, durationSec: number): Beat {
  return { id, kind, label, durationSec };
}

export function builtInTemplates(): StructureTemplate[] {
  return [
    {
      id: "tpl-hook3",
      name: "Hook → 3 ข้อ → ปิด",
      approxSec: 60,
      summary: "HOOK 4 วิ · POINT ×3 ช่วงละ 15 วิ · CLOSER 8 วิ",
      beats: [
        beat("hook", "hook", "HOOK", 4),
        beat("p1", "point", "POINT 1", 15),
        beat("p2", "point", "POINT 2", 15),
        beat("p3", "point", "POINT 3", 15),
        beat("closer", "closer", "CLOSER", 8),
      ],
    },
    {
      id: "tpl-psr",
      name: "ปัญหา → ทางแก้ → ผลลัพธ์",
      approxSec: 45,
      beats: [
        beat("hook", "hook", "HOOK", 4),
        beat("problem", "problem", "ปัญหา", 13),
        beat("solution", "solution", "ทางแก้", 18),
        beat("result", "result", "ผลลัพธ์", 10),
      ],
    },
    {
      id: "tpl-qa",
      name: "Q&A คำถามเดียว",
      approxSec: 30,
      learned: true,
      beats: [beat("question", "question", "คำถาม", 5), beat("answer", "answer", "คำตอบ", 25)],
    },
  ];
}

/** The structure a new project gets when its channel has no template at all. */
export function fallbackBeats(): Beat[] {
  return [
    beat("hook", "hook", "HOOK", 4),
    beat("p1", "point", "POINT 1", 23),
    beat("p2", "point", "POINT 2", 23),
    beat("case", "case", "เคสจริง", 15),
    beat("closer", "closer", "CLOSER", 8),
  ];
}

export interface AvatarColor {
  name: string;
  colors: [string, string];
}

/** Avatar gradients offered to new channels, in the order they are handed out. */
export const AVATAR_COLORS: readonly AvatarColor[] = [
  { name: "rose", colors: ["#FB7185", "#E11D48"] },
  { name: "blue", colors: ["#60A5FA", "#2563EB"] },
  { name: "violet", colors: ["#A78BFA", "#7C3AED"] },
  { name: "green", colors: ["#34D399", "#059669"] },
  { name: "amber", colors: ["#FBBF24", "#D97706"] },
  { name: "cyan", colors: ["#22D3EE", "#0891B2"] },
  { name: "slate", colors: ["#94A3B8", "#475569"] },
];

/** A channel with the built-in look, rules, voice and templates and an empty AI profile. */
export function defaultChannel(
  id: string,
  name: string,
  initials: string,
  color: [string, string],
): Channel {
  return {
    id,
    name,
    initials,
    color,
    style: defaultStyle(),
    profile: { about: "", audience: [], tone: [], bannedWords: "", masterPrompt: "" },
    voice: defaultVoice(),
    structureTemplates: builtInTemplates(),
    defaultTemplateId: DEFAULT_TEMPLATE_ID,
    rules: defaultRules(),
    learnedRules: [],
  };
}
