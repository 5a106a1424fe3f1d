// The sound effects a creator picks from: the sounds the render synthesises, the standard pack,
// the channel's library and the sound folders on the disk; their references, keys, categories
// and the search of the picker.

import { thEdit } from "../../i18n/thEdit";
import type {
  BundledSound,
  LocalSound,
  LocalSoundSettings,
  SoundOverride,
} from "../../bridge/sounds";
import { isJsonRecord } from "../json/record";

export type BuiltinSound =
  | "whoosh" | "swoosh" | "pop" | "click" | "typing" | "shutter"
  | "ding" | "chime" | "buzz" | "coin" | "boom" | "riser"; // prettier-ignore

export type SoundCategory = "transition" | "ui" | "notify" | "impact" | "funny" | "other";

export interface BuiltinInfo {
  sound: BuiltinSound;
  category: SoundCategory;
  lengthSec: number;
  /** How long before its hit point the sound's impact lies. */
  leadSec: number;
  tags: readonly string[];
}

export const BUILTIN_SOUNDS: readonly BuiltinInfo[] = [
  {
    sound: "whoosh",
    category: "transition",
    lengthSec: 0.45,
    leadSec: 0.2,
    tags: ["whoosh", "เปลี่ยนฉาก", "ลม", "transition"],
  },
  {
    sound: "swoosh",
    category: "transition",
    lengthSec: 0.5,
    leadSec: 0.4,
    tags: ["swoosh", "whoosh", "swish", "ขึ้น", "เปิด", "transition"],
  },
  {
    sound: "pop",
    category: "ui",
    lengthSec: 0.12,
    leadSec: 0,
    tags: ["pop", "เด้ง", "คำเด้ง", "bubble"],
  },
  {
    sound: "click",
    category: "ui",
    lengthSec: 0.09,
    leadSec: 0,
    tags: ["click", "เมาส์", "กด", "ปุ่ม", "mouse"],
  },
  {
    sound: "typing",
    category: "ui",
    lengthSec: 0.95,
    leadSec: 0,
    tags: ["typing", "keyboard", "คีย์บอร์ด", "พิมพ์"],
  },
  {
    sound: "shutter",
    category: "ui",
    lengthSec: 0.2,
    leadSec: 0,
    tags: ["camera", "shutter", "กล้อง", "ถ่ายรูป", "แชะ"],
  },
  {
    sound: "ding",
    category: "notify",
    lengthSec: 1.2,
    leadSec: 0,
    tags: ["ding", "bell", "notification", "แจ้งเตือน", "กระดิ่ง", "ไอเดีย"],
  },
  {
    sound: "chime",
    category: "notify",
    lengthSec: 1.1,
    leadSec: 0,
    tags: ["success", "chime", "correct", "ถูก", "สำเร็จ", "เย้"],
  },
  {
    sound: "buzz",
    category: "notify",
    lengthSec: 0.4,
    leadSec: 0,
    tags: ["error", "wrong", "buzzer", "ผิด", "ไม่ใช่", "ตอบผิด"],
  },
  {
    sound: "coin",
    category: "notify",
    lengthSec: 0.7,
    leadSec: 0,
    tags: ["coin", "cash", "money", "เงิน", "เหรียญ", "กำไร", "ราคา"],
  },
  {
    sound: "boom",
    category: "impact",
    lengthSec: 1.3,
    leadSec: 0,
    tags: ["boom", "impact", "hit", "กระแทก", "ตูม", "เปิดตัว"],
  },
  {
    sound: "riser",
    category: "impact",
    lengthSec: 2,
    leadSec: 1.97,
    tags: ["riser", "build up", "suspense", "ลุ้น", "เฉลย", "ตื่นเต้น"],
  },
];

export function isBuiltinSound(value: unknown): value is BuiltinSound {
  return BUILTIN_SOUNDS.some((b) => b.sound === value);
}

export function builtinInfo(sound: BuiltinSound): BuiltinInfo {
  return BUILTIN_SOUNDS.find((b) => b.sound === sound)!;
}

export type SoundRef =
  | { kind: "builtin"; sound: BuiltinSound }
  | { kind: "bundled"; id: string; name?: string; durationSec?: number }
  | {
      kind: "file";
      path: string;
      name?: string;
      libraryId?: string;
      durationSec?: number;
      credit?: string;
    };

const BUNDLED_ID = /^[a-z0-9-]{1,64}$/;
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : undefined);

/** A stored sound reference read; a file whose library id names a standard-pack sound reads as it. */
export function readSoundRef(value: unknown): SoundRef | undefined {
  if (!isJsonRecord(value)) return undefined;
  if (value.kind === "builtin" && isBuiltinSound(value.sound))
    return { kind: "builtin", sound: value.sound };
  if (value.kind === "bundled" && typeof value.id === "string" && BUNDLED_ID.test(value.id)) {
    return {
      kind: "bundled",
      id: value.id,
      ...(typeof value.name === "string" ? { name: value.name } : {}),
      ...(num(value.durationSec) !== undefined ? { durationSec: num(value.durationSec)! } : {}),
    };
  }
  if (value.kind === "file" && typeof value.path === "string" && value.path) {
    const lib = typeof value.libraryId === "string" ? value.libraryId : undefined;
    if (lib?.startsWith("bundled:") && BUNDLED_ID.test(lib.slice(8))) {
      return {
        kind: "bundled",
        id: lib.slice(8),
        ...(typeof value.name === "string" ? { name: value.name } : {}),
        ...(num(value.durationSec) !== undefined ? { durationSec: num(value.durationSec)! } : {}),
      };
    }
    return {
      kind: "file",
      path: value.path,
      ...(typeof value.name === "string" ? { name: value.name } : {}),
      ...(lib ? { libraryId: lib } : {}),
      ...(num(value.durationSec) !== undefined ? { durationSec: num(value.durationSec)! } : {}),
      ...(typeof value.credit === "string" ? { credit: value.credit } : {}),
    };
  }
  return undefined;
}

/** "builtin:{sound}", "bundled:{id}", a file's library id, else "file:{path}". */
export function soundKey(ref: SoundRef): string {
  if (ref.kind === "builtin") return `builtin:${ref.sound}`;
  if (ref.kind === "bundled") return `bundled:${ref.id}`;
  return ref.libraryId ?? `file:${ref.path}`;
}

/** The `file` value of an edit-list sound: "bundled:{id}" for the standard pack, else the path. */
export function soundFileValue(ref: SoundRef): string | undefined {
  if (ref.kind === "builtin") return undefined;
  return ref.kind === "bundled" ? `bundled:${ref.id}` : ref.path;
}

/** Trimmed, slashes forward, "/./" dropped; lower-cased for Windows-style paths. */
export function normalizeSoundPath(path: string): string {
  const windows = /^[A-Za-z]:/.test(path.trim()) || path.includes("\\");
  let out = path.trim().replace(/\\/g, "/");
  while (out.includes("/./")) out = out.replace("/./", "/");
  return windows ? out.toLowerCase() : out;
}

// Words of local file names. The lists are short on purpose: they steer the picker's tabs and
// flag sounds that are voices or explicit, nothing more.
const EXPLICIT = [
  "fuck",
  "shit",
  "bitch",
  "dick",
  "pussy",
  "asshole",
  "เหี้ย",
  "สัส",
  "ควย",
  "หี",
  "เย็ด",
  "แม่ง",
  "มึง",
  "กู",
  "ชิบหาย",
  "ระยำ",
  "ส้นตีน",
  "ดอกทอง",
];
const VOICE = [
  "wow", "nope", "yeah", "anime", "moment later", "thug life", "wasted", "amazing", "bruh", "oh no",
  "what", "hello", "laugh track", "omg", "yes yes",
  "ว้าว", "เย้", "อุ๊ย", "โอ้โห", "เฮ้ย", "ว้าย", "อ้าว", "เอ๊ะ", "ฮ่า", "อะจ๊าก", "จ้า", "ค่ะ", "ครับ", "เฮ", "โห", "แหม", "อ๋อ",
]; // prettier-ignore
const CATEGORY_WORDS: readonly [SoundCategory, readonly string[]][] = [
  [
    "transition",
    [
      "whoosh",
      "swoosh",
      "swish",
      "swipe",
      "transition",
      "woosh",
      "rewind",
      "pass by",
      "วูบ",
      "ปัด",
      "เปลี่ยนฉาก",
    ],
  ],
  [
    "ui",
    [
      "click",
      "pop",
      "typing",
      "keyboard",
      "typewriter",
      "shutter",
      "camera",
      "button",
      "tap",
      "writing",
      "knock",
      "คลิก",
      "ป๊อป",
      "พิมพ์",
      "กล้อง",
      "เคาะ",
    ],
  ],
  [
    "notify",
    [
      "ding",
      "bell",
      "chime",
      "notif",
      "success",
      "correct",
      "right buzzer",
      "error",
      "wrong",
      "buzz",
      "coin",
      "cash",
      "money",
      "register",
      "phone",
      "timer",
      "beep",
      "spark",
      "ติ๊ง",
      "กระดิ่ง",
      "เหรียญ",
      "แจ้งเตือน",
    ],
  ],
  [
    "impact",
    [
      "boom",
      "impact",
      "hit",
      "punch",
      "thud",
      "riser",
      "suspense",
      "drum",
      "slam",
      "crash",
      "break",
      "glass",
      "brake",
      "airhorn",
      "cymbal",
      "ตูม",
      "กระแทก",
      "ชน",
    ],
  ],
  [
    "funny",
    [
      "fail",
      "laugh",
      "troll",
      "cartoon",
      "sad",
      "mario",
      "pacman",
      "nintendo",
      "duck",
      "chew",
      "slip",
      "baby",
      "sax",
      "heaven",
      "epic",
      "meme",
      "funny",
      "thug",
      "wasted",
      "ตลก",
      "ขำ",
      "มีม",
    ],
  ],
];

export interface SoundClass {
  category: SoundCategory;
  voice: boolean;
  explicit: boolean;
}

/** A local file's category, and whether it is a voice or explicit, from its name. */
export function classifySoundName(name: string, override?: SoundOverride): SoundClass {
  const padded = ` ${name.toLowerCase().normalize("NFC").replace(/[_.-]/g, " ").replace(/\s+/g, " ").trim()} `;
  const explicit = EXPLICIT.some((w) => padded.includes(w));
  const bare = padded.trim().replace(/\s*\d+$/, "");
  const voice =
    explicit ||
    VOICE.some((w) => padded.includes(w)) ||
    ["ok", "okay", "nope", "yes", "no"].includes(bare);
  let category: SoundCategory = "other";
  for (const [c, words] of CATEGORY_WORDS) {
    if (words.some((w) => padded.includes(/^[a-z ]+$/.test(w) ? ` ${w}` : w))) {
      category = c;
      break;
    }
  }
  if (category === "other" && voice) category = "funny";
  const out: SoundClass = { category, voice, explicit };
  if (
    override?.category &&
    ["transition", "ui", "notify", "impact", "funny", "other"].includes(override.category)
  ) {
    out.category = override.category as SoundCategory;
  }
  if (typeof override?.voice === "boolean") out.voice = override.voice;
  if (typeof override?.explicit === "boolean") out.explicit = override.explicit;
  return out;
}

export type SoundSource = "builtin" | "bundled" | "local" | string;

export interface SoundEntry {
  key: string;
  name: string;
  category: SoundCategory;
  source: SoundSource;
  ref: SoundRef;
  durationSec?: number;
  tags: string[];
  flags?: { voice: boolean; explicit: boolean };
  folder?: string;
}

/** A sound of the channel's library (downloaded or added). */
export interface ChannelSound {
  id: string;
  path: string;
  name: string;
  source: string;
  durationSec?: number;
  category?: string;
  tags?: string[];
  credit?: string;
}

const CATEGORIES: readonly SoundCategory[] = [
  "transition",
  "ui",
  "notify",
  "impact",
  "funny",
  "other",
];
const asCategory = (v: unknown): SoundCategory =>
  CATEGORIES.includes(v as SoundCategory) ? (v as SoundCategory) : "other";

/** Every sound of the picker: built-in, standard pack, channel library, local folders. */
export function soundCatalogue(
  channelSounds: readonly ChannelSound[],
  library: {
    bundled: readonly BundledSound[];
    scan: readonly LocalSound[];
    settings?: LocalSoundSettings;
  },
): SoundEntry[] {
  const out: SoundEntry[] = BUILTIN_SOUNDS.map((b) => ({
    key: `builtin:${b.sound}`,
    name: thEdit.sound.builtin[b.sound],
    category: b.category,
    source: "builtin",
    ref: { kind: "builtin", sound: b.sound },
    durationSec: b.lengthSec,
    tags: [...b.tags],
  }));
  for (const b of library.bundled) {
    if (!BUNDLED_ID.test(b.id)) continue;
    out.push({
      key: `bundled:${b.id}`,
      name: b.nameTh,
      category: asCategory(b.category),
      source: "bundled",
      ref: { kind: "bundled", id: b.id, name: b.nameTh, durationSec: b.durationSec },
      durationSec: b.durationSec,
      tags: [b.nameEn, b.id],
    });
  }
  const channelPaths = new Set<string>();
  for (const s of channelSounds) {
    channelPaths.add(normalizeSoundPath(s.path));
    out.push({
      key: s.id,
      name: s.name,
      category: asCategory(s.category),
      source: s.source,
      ref: {
        kind: "file",
        path: s.path,
        name: s.name,
        libraryId: s.id,
        ...(s.durationSec ? { durationSec: s.durationSec } : {}),
        ...(s.credit ? { credit: s.credit } : {}),
      },
      ...(s.durationSec ? { durationSec: s.durationSec } : {}),
      tags: s.tags ?? [],
    });
  }
  for (const item of library.scan) {
    const norm = normalizeSoundPath(item.path);
    if (channelPaths.has(norm)) continue;
    const cls = classifySoundName(item.name, library.settings?.overrides[norm]);
    const folderName =
      item.folder
        .replace(/[\\/]+$/, "")
        .split(/[\\/]/)
        .pop() ?? "";
    const tags = [folderName, item.ext];
    if (cls.voice) tags.push(thEdit.sound.voiceTags);
    if (cls.explicit) tags.push(thEdit.sound.explicitTags);
    out.push({
      key: `local:${norm}`,
      name: item.name,
      category: cls.category,
      source: "local",
      ref: {
        kind: "file",
        path: item.path,
        name: item.name,
        ...(item.durationSec ? { durationSec: item.durationSec } : {}),
      },
      ...(item.durationSec ? { durationSec: item.durationSec } : {}),
      tags,
      flags: { voice: cls.voice, explicit: cls.explicit },
      folder: item.folder,
    });
  }
  return out;
}

export type SoundGroupId = "favorites" | "builtin" | "bundled" | "channel" | "local";

/** The picker's groups in order; favourites on top unless hidden. */
export function soundGroups(
  entries: readonly SoundEntry[],
  favourites: readonly string[],
  hideFavourites = false,
): { id: SoundGroupId; label: string; entries: SoundEntry[] }[] {
  const fav = new Set(favourites);
  const groups: { id: SoundGroupId; label: string; entries: SoundEntry[] }[] = [];
  if (!hideFavourites)
    groups.push({
      id: "favorites",
      label: thEdit.sound.groups.favorites,
      entries: entries.filter((e) => fav.has(e.key)),
    });
  const by = (pred: (e: SoundEntry) => boolean) => entries.filter(pred);
  groups.push({
    id: "builtin",
    label: thEdit.sound.groups.builtin,
    entries: by((e) => e.source === "builtin"),
  });
  groups.push({
    id: "bundled",
    label: thEdit.sound.groups.bundled,
    entries: by((e) => e.source === "bundled"),
  });
  groups.push({
    id: "channel",
    label: thEdit.sound.groups.channel,
    entries: by((e) => !["builtin", "bundled", "local"].includes(e.source)),
  });
  groups.push({
    id: "local",
    label: thEdit.sound.groups.local,
    entries: by((e) => e.source === "local"),
  });
  return groups.filter((g) => g.entries.length > 0);
}

/** Entries whose name, key and tags hold every word of the query; favourites first. */
export function searchSounds(
  entries: readonly SoundEntry[],
  filter: { query?: string; category?: SoundCategory | "all"; favorites?: boolean },
  favourites: readonly string[],
): SoundEntry[] {
  const fav = new Set(favourites);
  const words = (filter.query ?? "").toLowerCase().normalize("NFC").split(/\s+/).filter(Boolean);
  const found = entries.filter((e) => {
    if (filter.category && filter.category !== "all" && e.category !== filter.category)
      return false;
    if (filter.favorites && !fav.has(e.key)) return false;
    const hay = [e.name, e.key, ...e.tags].join(" ").toLowerCase().normalize("NFC");
    return words.every((w) => hay.includes(w));
  });
  return [...found.filter((e) => fav.has(e.key)), ...found.filter((e) => !fav.has(e.key))];
}

/** The favourites with a key added or taken away. */
export function toggleFavourite(favourites: readonly string[], key: string): string[] {
  return favourites.includes(key) ? favourites.filter((k) => k !== key) : [...favourites, key];
}
