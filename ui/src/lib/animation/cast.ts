// The characters of an animation: the poses and their arm angles, the mascot pose pictures, the
// built-in drawn looks, the set a page declares (scene and cast), and the channel's cast (its
// drawn characters, mascots and the owner's photo) with the kinds it lets the AI use.
import { normalizeBrandKit } from "../brandkit/kit";
import type { SetScene } from "./theme";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export const POSES = [
  "stand",
  "point",
  "wave",
  "sit",
  "think",
  "explain",
  "cheer",
  "surprised",
] as const;
export type Pose = (typeof POSES)[number];

export const POSE_NAMES: Readonly<Record<Pose, string>> = {
  stand: "ยืน",
  point: "ชี้",
  wave: "โบกมือ",
  sit: "นั่ง",
  think: "คิด",
  explain: "อธิบาย",
  cheer: "ดีใจ",
  surprised: "ตกใจ",
};

/** Upper arm and forearm angles in degrees, per arm. */
export interface ArmAngles {
  r: [number, number];
  l: [number, number];
}

export const POSE_ANGLES: Readonly<Record<Pose, ArmAngles>> = {
  stand: { r: [9, 4], l: [9, 4] },
  point: { r: [118, 14], l: [10, 2] },
  wave: { r: [150, 28], l: [9, 4] },
  sit: { r: [16, -78], l: [16, -78] },
  think: { r: [-8, -150], l: [12, -40] },
  explain: { r: [42, 34], l: [38, 30] },
  cheer: { r: [150, 12], l: [150, 12] },
  surprised: { r: [62, 118], l: [62, 118] },
};

export const MASCOT_POSES = ["normal", "point", "wave", "happy", "think", "surprised"] as const;
export type MascotPose = (typeof MASCOT_POSES)[number];

export const MASCOT_POSE_NAMES: Readonly<Record<MascotPose, string>> = {
  normal: "ปกติ",
  point: "ชี้",
  wave: "โบกมือ",
  happy: "ดีใจ",
  think: "คิด",
  surprised: "ตกใจ",
};

export const MASCOT_POSE_OF: Readonly<Record<Pose, MascotPose>> = {
  stand: "normal",
  sit: "normal",
  explain: "normal",
  point: "point",
  wave: "wave",
  cheer: "happy",
  think: "think",
  surprised: "surprised",
};

export type HairStyle = "short" | "long" | "curly" | "bob" | "buzz" | "bun" | "quiff" | "ponytail";
export type Build = "regular" | "slim" | "broad";

export interface KitLook {
  name: string;
  skin: string;
  hair: string;
  style: HairStyle;
  shirt: string;
  trousers: string;
  build: Build;
  glasses: boolean;
}

const look = (
  name: string,
  skin: string,
  hair: string,
  style: HairStyle,
  shirt: string,
  trousers: string,
  build: Build,
  glasses = false,
): KitLook => ({ name, skin, hair, style, shirt, trousers, build, glasses });

export const KIT_LOOKS: readonly KitLook[] = [
  look("ผมสั้น เสื้อฟ้า", "#F6CDA8", "#2B2A33", "short", "#4F7CFF", "#2F3A4F", "regular"),
  look("ผมยาว เสื้อส้ม", "#E9B48A", "#3B2418", "long", "#FF7A59", "#38425A", "slim"),
  look("ผมหยิก แว่น เสื้อเขียว", "#C98B5E", "#1E1B22", "curly", "#22B07D", "#2C3444", "broad", true),
  look("ผมบ็อบ เสื้อม่วง", "#F3D2B5", "#6B3E26", "bob", "#9B6BFF", "#333B4E", "slim"),
  look("ผมเกรียน เสื้อเหลือง", "#A8683F", "#16131A", "buzz", "#FFB020", "#3A3F4F", "broad"),
  look("มวยผม แว่น เสื้อฟ้าอมเขียว", "#F8DCC4", "#C9822F", "bun", "#2EC4D6", "#2E3546", "regular", true),
  look("ผมตั้ง เสื้อชมพู", "#DDA27A", "#26222B", "quiff", "#E5527A", "#30384A", "regular"),
  look("หางม้า เสื้อเทาเข้ม", "#8E5634", "#131016", "ponytail", "#3D4A5C", "#252B38", "slim"),
];

export interface KitMember {
  id: string;
  look: number;
  role: string;
  name?: string;
}

export const DEFAULT_KIT_CAST: readonly KitMember[] = [
  { id: "pm", look: 0, role: "PM" },
  { id: "ba", look: 1, role: "BA" },
  { id: "sa", look: 2, role: "SA" },
  { id: "dev", look: 6, role: "DEV" },
  { id: "qa", look: 3, role: "QA" },
];

// ---------------------------------------------------------------------------------------------
// The set of a page

export type Who = "kit" | "creator" | "mascot";

export interface CastMember {
  id: string;
  who: Who;
  look: number;
  mascot?: string;
  role: string;
  x: number;
  y: number;
  h: number;
  pose: Pose;
  flip?: boolean;
  seated?: boolean;
}

export interface AnimationSet {
  scene: SetScene;
  cast: CastMember[];
}

export const MAX_CAST = 8;
const SCENES: readonly SetScene[] = ["none", "meeting-room", "desk", "landscape"];

const finite = (value: unknown): number | undefined =>
  typeof value === "number" && Number.isFinite(value) ? value : undefined;

const between = (value: unknown, lo: number, hi: number, fallback: number): number => {
  const n = finite(value);
  return n === undefined ? fallback : Math.min(hi, Math.max(lo, n));
};

/** Lower-case letters, digits and hyphens, at most `max`; empty when nothing is left. */
export function cleanId(value: unknown, max: number): string {
  if (typeof value !== "string") return "";
  return value
    .toLowerCase()
    .replace(/[^a-z0-9-]/g, "")
    .slice(0, max);
}

/** A badge text: no markup characters, at most 8 characters. */
export function cleanRole(value: unknown): string {
  if (typeof value !== "string") return "";
  return cutToLimit(value.replace(/[<>&"]/g, "").trim(), 8).trim();
}

/** A look index 0–7 from anything: |round(look clamped to 0–99)| mod 8. */
export function lookIndex(value: unknown): number {
  const n = finite(value);
  if (n === undefined) return 0;
  return Math.abs(Math.round(Math.min(99, Math.max(0, n)))) % KIT_LOOKS.length;
}

const isPose = (value: unknown): value is Pose => POSES.includes(value as Pose);

function castMember(raw: Record<string, unknown>, position: number): CastMember {
  const who: Who = raw.who === "creator" || raw.who === "mascot" ? raw.who : "kit";
  const seated = raw.seated === true;
  const member: CastMember = {
    id: cleanId(raw.id, 16) || `c${position}`,
    who,
    look: lookIndex(raw.look),
    role: cleanRole(raw.role),
    x: between(raw.x, -10, 110, 50),
    y: between(raw.y, 0, 130, 80),
    h: between(raw.h, 4, 80, 28),
    pose: isPose(raw.pose) ? raw.pose : seated ? "sit" : "stand",
  };
  if (who === "mascot") {
    const mascot = cleanId(raw.mascot, 24);
    if (mascot) member.mascot = mascot;
  }
  if (raw.flip === true) member.flip = true;
  if (seated) member.seated = true;
  return member;
}

/** A page's set block as the page builder draws it: a known scene and at most eight members. */
export function normalizeSet(raw: unknown): AnimationSet {
  const r = isJsonRecord(raw) ? raw : {};
  const scene = SCENES.includes(r.scene as SetScene) ? (r.scene as SetScene) : "none";
  const cast: CastMember[] = [];
  const seen = new Set<string>();
  const list = Array.isArray(r.cast) ? r.cast : [];
  list.forEach((entry, index) => {
    if (cast.length >= MAX_CAST || !isJsonRecord(entry)) return;
    const member = castMember(entry, index + 1);
    if (seen.has(member.id)) return;
    seen.add(member.id);
    cast.push(member);
  });
  return { scene, cast };
}

export const EMPTY_SET: AnimationSet = { scene: "none", cast: [] };

export function isEmptySet(set: AnimationSet): boolean {
  return set.scene === "none" && set.cast.length === 0;
}

// ---------------------------------------------------------------------------------------------
// The channel's cast

export interface PicturePath {
  path?: string;
  src?: string;
  /** The picture has a background of its own (the style screen offers to remove it). */
  opaque?: boolean;
}

export interface Mascot {
  id: string;
  name: string;
  description?: string;
  fromKit?: string;
  poses: Partial<Record<MascotPose, PicturePath>>;
}

export interface CreatorPhoto {
  path?: string;
  src?: string;
  cutoutPath?: string;
  name?: string;
}

export interface ChannelCast {
  kit: KitMember[];
  mascots: Mascot[];
  creator?: CreatorPhoto;
  use?: Who[];
}

export const CAST_USES: readonly Who[] = ["mascot", "creator", "kit"];

export const CAST_USE_LABELS: Readonly<Record<Who, string>> = {
  mascot: "มาสคอตของช่อง",
  creator: "รูปเจ้าของช่อง",
  kit: "ตัวการ์ตูนสำเร็จรูป",
};

export const MAX_MASCOTS = 6;

const str = (value: unknown, max: number): string =>
  typeof value === "string" ? cutToLimit(value.replace(/\s+/g, " ").trim(), max) : "";

function picture(value: unknown): PicturePath | undefined {
  if (!isJsonRecord(value)) return undefined;
  const out: PicturePath = {};
  if (typeof value.path === "string" && value.path) out.path = value.path;
  if (typeof value.src === "string" && value.src) out.src = value.src;
  if (value.opaque === true) out.opaque = true;
  return out.path || out.src ? out : undefined;
}

function uniqueId(base: string, taken: Set<string>): string {
  let id = base;
  for (let n = 2; taken.has(id); n++) id = `${base.slice(0, 14)}-${n}`;
  taken.add(id);
  return id;
}

function kitMembers(raw: unknown): KitMember[] {
  if (!Array.isArray(raw)) return DEFAULT_KIT_CAST.map((m) => ({ ...m }));
  const out: KitMember[] = [];
  const seen = new Set<string>();
  raw.forEach((entry, index) => {
    if (out.length >= MAX_CAST || !isJsonRecord(entry)) return;
    const id = cleanId(entry.id, 16) || `c${index + 1}`;
    if (seen.has(id)) return;
    seen.add(id);
    const member: KitMember = {
      id,
      look: Math.abs(Math.round(finite(entry.look) ?? 0)) % KIT_LOOKS.length,
      role: cleanRole(entry.role),
    };
    const name = str(entry.name, 24);
    if (name) member.name = name;
    out.push(member);
  });
  return out;
}

function mascotList(raw: Record<string, unknown>): Mascot[] {
  const out: Mascot[] = [];
  const taken = new Set<string>();
  const list = Array.isArray(raw.mascots) ? raw.mascots : [];
  list.forEach((entry, index) => {
    if (out.length >= MAX_MASCOTS || !isJsonRecord(entry)) return;
    const poses: Mascot["poses"] = {};
    const rawPoses = isJsonRecord(entry.poses) ? entry.poses : {};
    for (const pose of MASCOT_POSES) {
      const pic = picture(rawPoses[pose]);
      if (pic) poses[pose] = pic;
    }
    const fromKit = typeof entry.fromKit === "string" && entry.fromKit ? entry.fromKit : undefined;
    if (Object.keys(poses).length === 0 && !fromKit) return;
    const mascot: Mascot = {
      id: uniqueId(cleanId(entry.id, 16) || `m${index + 1}`, taken),
      name: str(entry.name, 30) || "มาสคอต",
      poses,
    };
    const description = str(entry.description, 120);
    if (description) mascot.description = description;
    if (fromKit) mascot.fromKit = fromKit;
    out.push(mascot);
  });
  // The older single picture of a channel's mascot.
  const single = picture(raw.mascot);
  if (single && out.length < MAX_MASCOTS && !taken.has("mascot")) {
    taken.add("mascot");
    out.push({ id: "mascot", name: "มาสคอต", poses: { normal: single } });
  }
  return out;
}

/** The channel's cast from its style, normalised (brand-kit mascots not included). */
export function resolveCast(style: { animationCast?: unknown } | null | undefined): ChannelCast {
  const raw = isJsonRecord(style?.animationCast) ? style.animationCast : {};
  const cast: ChannelCast = { kit: kitMembers(raw.kit), mascots: mascotList(raw) };
  if (isJsonRecord(raw.creator)) {
    const c = raw.creator;
    const creator: CreatorPhoto = {};
    if (typeof c.path === "string" && c.path) creator.path = c.path;
    if (typeof c.src === "string" && c.src) creator.src = c.src;
    if (typeof c.cutoutPath === "string" && c.cutoutPath) creator.cutoutPath = c.cutoutPath;
    const name = str(c.name, 40);
    if (name) creator.name = name;
    if (creator.path || creator.src || creator.cutoutPath) cast.creator = creator;
  }
  if (Array.isArray(raw.use)) {
    cast.use = CAST_USES.filter((who) => (raw.use as unknown[]).includes(who));
  }
  return cast;
}

/**
 * The cast's mascots plus the brand kit's mascot pictures that no mascot uses, at most six. A
 * kit mascot copied into the cast keeps the kit's picture as its usual pose until it has one of
 * its own.
 */
export function channelMascots(cast: ChannelCast, brandKit: unknown): Mascot[] {
  const kit = normalizeBrandKit(brandKit);
  const kitPictures = new Map<string, PicturePath>();
  for (const asset of kit?.assets ?? []) {
    const pic = asset.kind === "mascot" ? picture(asset) : undefined;
    if (pic)
      kitPictures.set(asset.id, {
        ...(pic.path ? { path: pic.path } : {}),
        ...(pic.src ? { src: pic.src } : {}),
      });
  }
  const out = cast.mascots.slice(0, MAX_MASCOTS).map((mascot) => {
    const fromKit = mascot.fromKit ? kitPictures.get(mascot.fromKit) : undefined;
    return fromKit && !mascot.poses.normal
      ? { ...mascot, poses: { normal: fromKit, ...mascot.poses } }
      : mascot;
  });
  const used = new Set(out.map((m) => m.fromKit).filter(Boolean));
  const taken = new Set(out.map((m) => m.id));
  for (const asset of kit?.assets ?? []) {
    if (out.length >= MAX_MASCOTS) break;
    const pic = kitPictures.get(asset.id);
    if (!pic || used.has(asset.id)) continue;
    used.add(asset.id);
    const id = uniqueId(`kit-${cleanId(asset.id, 64).slice(-8)}`, taken);
    out.push({
      id,
      name: str(asset.name, 30) || "มาสคอต",
      fromKit: asset.id,
      poses: { normal: pic },
    });
  }
  return out;
}

/** The kinds of character the channel lets the AI use. */
export function characterUse(cast: ChannelCast, mascots: readonly Mascot[]): Who[] {
  if (cast.use) return cast.use;
  return mascots.length > 0 ? ["mascot"] : ["kit", "creator"];
}

/** A set with only the members of kinds the channel uses. */
export function allowCast(set: AnimationSet, use: readonly Who[]): AnimationSet {
  return { scene: set.scene, cast: set.cast.filter((m) => use.includes(m.who)) };
}

/** The previous scene's set, its members taking the new scene's poses where it gives them. */
export function continueSet(previous: AnimationSet, next: AnimationSet): AnimationSet {
  const poses = new Map(next.cast.map((m) => [m.id, m.pose] as const));
  return {
    scene: previous.scene,
    cast: previous.cast.map((m) => {
      const pose = poses.get(m.id);
      return pose ? { ...m, pose } : { ...m };
    }),
  };
}

/** Whether a frame is wide (its width at least 1.2 × its height). */
export const isWide = (frame: { width: number; height: number }): boolean =>
  frame.width >= 1.2 * frame.height;

/** The meeting room with the channel's drawn team: one presenter at the screen, four seated. */
export function defaultSet(
  kit: readonly KitMember[],
  frame: { width: number; height: number },
): AnimationSet {
  const wide = isWide(frame);
  const cast: CastMember[] = [];
  const [lead, ...rest] = kit;
  if (lead) {
    cast.push({
      id: lead.id,
      who: "kit",
      look: lead.look,
      role: lead.role,
      x: wide ? 84 : 85,
      y: wide ? 86 : 64,
      h: wide ? 62 : 28,
      pose: "point",
      flip: true,
    });
  }
  const xs = wide ? [16, 32, 48, 64] : [14, 32, 50, 68];
  rest.slice(0, 4).forEach((m, i) => {
    cast.push({
      id: m.id,
      who: "kit",
      look: m.look,
      role: m.role,
      x: xs[i]!,
      y: wide ? 82 : 66.5,
      h: wide ? 34 : 17,
      pose: "sit",
      seated: true,
    });
  });
  return { scene: "meeting-room", cast };
}
