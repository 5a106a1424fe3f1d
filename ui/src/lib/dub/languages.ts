// The languages a clip can be dubbed into: names, how much speech fits a second, whether words
// are spaced, whether ElevenLabs speaks them, the fonts their captions need, a sample sentence
// for voice previews and the Gemini speaking style.

export type DubLang = "en" | "zh" | "ja" | "ko" | "vi" | "id" | "ms" | "lo" | "my" | "km";

export interface DubLanguage {
  code: DubLang;
  label: string;
  thaiName: string;
  short: string;
  english: string;
  /** Units of translated text that fit one second of speech. */
  unitsPerSec: number;
  /** Words are separated by blanks (a blank then counts as a unit). */
  spaced: boolean;
  elevenlabs: boolean;
  fonts: readonly string[];
  /** The language's fonts go before the caption font (Vietnamese). */
  fontsFirst?: boolean;
  sample: string;
}

export const DUB_LANGUAGES: readonly DubLanguage[] = [
  {
    code: "en",
    label: "English",
    thaiName: "อังกฤษ",
    short: "EN",
    english: "English",
    unitsPerSec: 14,
    spaced: true,
    elevenlabs: true,
    fonts: [],
    sample: "Hi, this is the English voice of your Zorvik dub.",
  },
  {
    code: "zh",
    label: "中文",
    thaiName: "จีน (กลาง)",
    short: "ZH",
    english: "Simplified Chinese (Mandarin)",
    unitsPerSec: 4.5,
    spaced: false,
    elevenlabs: true,
    fonts: ["Microsoft YaHei", "PingFang SC", "Noto Sans SC", "Noto Sans CJK SC"],
    sample: "你好，这是 Zorvik 为你配音的中文声音。",
  },
  {
    code: "ja",
    label: "日本語",
    thaiName: "ญี่ปุ่น",
    short: "JA",
    english: "Japanese",
    unitsPerSec: 6,
    spaced: false,
    elevenlabs: true,
    fonts: ["Yu Gothic UI", "Meiryo", "Hiragino Sans", "Noto Sans JP", "Noto Sans CJK JP"],
    sample: "こんにちは、Zorvik の日本語の吹き替えボイスです。",
  },
  {
    code: "ko",
    label: "한국어",
    thaiName: "เกาหลี",
    short: "KO",
    english: "Korean",
    unitsPerSec: 7,
    spaced: true,
    elevenlabs: true,
    fonts: ["Malgun Gothic", "Apple SD Gothic Neo", "Noto Sans KR", "Noto Sans CJK KR"],
    sample: "안녕하세요, Zorvik의 한국어 더빙 목소리입니다.",
  },
  {
    code: "vi",
    label: "Tiếng Việt",
    thaiName: "เวียดนาม",
    short: "VI",
    english: "Vietnamese",
    unitsPerSec: 16,
    spaced: true,
    elevenlabs: true,
    fonts: ["Segoe UI", "Arial", "Helvetica Neue", "Noto Sans"],
    fontsFirst: true,
    sample: "Xin chào, đây là giọng lồng tiếng tiếng Việt của Zorvik.",
  },
  {
    code: "id",
    label: "Bahasa Indonesia",
    thaiName: "อินโดนีเซีย",
    short: "ID",
    english: "Indonesian",
    unitsPerSec: 15,
    spaced: true,
    elevenlabs: true,
    fonts: [],
    sample: "Halo, ini suara sulih suara bahasa Indonesia dari Zorvik.",
  },
  {
    code: "ms",
    label: "Bahasa Melayu",
    thaiName: "มาเลย์",
    short: "MS",
    english: "Standard Malay",
    unitsPerSec: 15,
    spaced: true,
    elevenlabs: true,
    fonts: [],
    sample: "Helo, ini suara alih bahasa Melayu daripada Zorvik.",
  },
  {
    code: "lo",
    label: "ລາວ",
    thaiName: "ลาว",
    short: "LO",
    english: "Lao",
    unitsPerSec: 11,
    spaced: false,
    elevenlabs: true,
    fonts: ["Leelawadee UI", "Lao UI", "Lao Sangam MN", "Noto Sans Lao"],
    sample: "ສະບາຍດີ, ນີ້ແມ່ນສຽງພາກພາສາລາວຂອງ Zorvik.",
  },
  {
    code: "my",
    label: "မြန်မာ",
    thaiName: "พม่า",
    short: "MY",
    english: "Burmese",
    unitsPerSec: 8,
    spaced: false,
    elevenlabs: true,
    fonts: ["Myanmar Text", "Myanmar Sangam MN", "Noto Sans Myanmar"],
    sample: "မင်္ဂလာပါ၊ ဒါက Zorvik ရဲ့ မြန်မာ အသံသွင်းပါ။",
  },
  {
    code: "km",
    label: "ខ្មែរ",
    thaiName: "เขมร",
    short: "KM",
    english: "Khmer",
    unitsPerSec: 9,
    spaced: false,
    elevenlabs: false,
    fonts: ["Khmer UI", "Leelawadee UI", "Khmer Sangam MN", "Noto Sans Khmer"],
    sample: "សួស្តី នេះគឺជាសំឡេងបញ្ចូលភាសាខ្មែររបស់ Zorvik។",
  },
];

/** The Gemini speaking style of a language. */
export function geminiLanguageStyle(language: DubLanguage): string {
  return language.code === "en"
    ? "Speak natural, friendly English like a short-video narrator, clear and at a lively pace."
    : `Speak natural, friendly ${language.english} like a short-video narrator, clear and lively.`;
}

/** A language by its code (any case), label, English or Thai name. */
export function dubLanguage(name: string | null | undefined): DubLanguage | undefined {
  const key = (name ?? "").trim().toLowerCase();
  if (!key) return undefined;
  return DUB_LANGUAGES.find(
    (l) =>
      l.code === key ||
      l.label.toLowerCase() === key ||
      l.english.toLowerCase() === key ||
      l.thaiName === key ||
      l.english.toLowerCase().startsWith(`${key} (`),
  );
}

/** The languages named (unknown names left out, each once). */
export function matchLanguages(names: readonly string[]): DubLanguage[] {
  const out: DubLanguage[] = [];
  for (const name of names) {
    const found = dubLanguage(name);
    if (found && !out.includes(found)) out.push(found);
  }
  return out;
}

const GENERIC = /,\s*(sans-serif|serif)\s*$/i;

/** A caption font stack with the language's fonts: first for Vietnamese, else before a trailing generic family. */
export function dubFontStack(family: string, language: DubLanguage): string {
  if (language.fonts.length === 0) return family;
  const own = language.fonts.map((f) => `"${f}"`).join(", ");
  if (language.fontsFirst) return `${own}, ${family}`;
  const generic = GENERIC.exec(family);
  if (generic) return `${family.slice(0, generic.index)}, ${own}, ${generic[1]}`;
  return `${family}, ${own}`;
}
