// Keyword pop-ups: their settings, the automatic pick of strong words, the timing of each hit
// on the output timeline, and the edits of a clip's keyword list.

import { DEFAULT_STOP_WORDS, THAI_NUMBER_WORDS, textLength } from "../thai";
import type { PopupMotion } from "../captions";
import { POPUP_MOTIONS } from "../captions";
import { thEdit } from "../../i18n/thEdit";
import { isJsonRecord, type JsonRecord } from "../json/record";

export type PopupLook = "label" | "big" | "sticker";
export type PopupFrequency = "low" | "normal" | "high";
export type PopupPlace = "auto" | "top" | "middle" | "bottom";

export interface PopupSettings {
  enabled: boolean;
  look: PopupLook;
  /** A sound reference (stored form), or null for silence. */
  sound: unknown;
  frequency: PopupFrequency;
  emoji: "off" | "auto";
  motion: PopupMotion;
  place: PopupPlace;
}

export const DEFAULT_POPUP_SETTINGS: Readonly<PopupSettings> = {
  enabled: true,
  look: "label",
  sound: { kind: "builtin", sound: "pop" },
  frequency: "normal",
  emoji: "off",
  motion: "pop",
  place: "auto",
};

function validFields(value: unknown): Partial<PopupSettings> {
  if (!isJsonRecord(value)) return {};
  const out: Partial<PopupSettings> = {};
  if (typeof value.enabled === "boolean") out.enabled = value.enabled;
  if (["label", "big", "sticker"].includes(value.look as string))
    out.look = value.look as PopupLook;
  if (value.sound === null || isJsonRecord(value.sound)) out.sound = value.sound;
  if (["low", "normal", "high"].includes(value.frequency as string))
    out.frequency = value.frequency as PopupFrequency;
  if (value.emoji === "off" || value.emoji === "auto") out.emoji = value.emoji;
  if (POPUP_MOTIONS.includes(value.motion as PopupMotion)) out.motion = value.motion as PopupMotion;
  if (["auto", "top", "middle", "bottom"].includes(value.place as string))
    out.place = value.place as PopupPlace;
  return out;
}

/** The channel's settings with the clip's finish over them, field by field. */
export function popupSettings(style: unknown, finish: unknown): PopupSettings {
  return { ...DEFAULT_POPUP_SETTINGS, ...validFields(style), ...validFields(finish) };
}

export const FREQUENCIES: Readonly<
  Record<PopupFrequency, { perSec: number; min: number; max: number; gap: number }>
> = {
  low: { perSec: 15, min: 1, max: 4, gap: 6 },
  normal: { perSec: 10, min: 2, max: 6, gap: 4 },
  high: { perSec: 7, min: 2, max: 8, gap: 3 },
};

export interface PopupKeyword {
  id: string;
  sceneId: string;
  offsetSec: number;
  word: string;
  text: string;
  look?: PopupLook;
  sound?: unknown;
  emoji?: string | null;
  emojiAt?: "before" | "after";
  ai?: boolean;
  aiEmoji?: string;
  motion?: PopupMotion;
  place?: PopupPlace;
}

/** A keyword's shown text: blanks collapsed, quotes removed; nothing past 24 visible characters. */
export function keywordText(text: string): string | undefined {
  const clean = text
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^["'“”‘’]+|["'“”‘’]+$/g, "")
    .trim();
  if (!clean || textLength(clean) > 24) return undefined;
  return clean;
}

/** A clip's stored keyword list read (keywords whose text fails are dropped). */
export function clipKeywords(value: unknown): PopupKeyword[] {
  if (!Array.isArray(value)) return [];
  const out: PopupKeyword[] = [];
  for (const raw of value) {
    if (!isJsonRecord(raw) || typeof raw.id !== "string" || typeof raw.sceneId !== "string")
      continue;
    const text = typeof raw.text === "string" ? keywordText(raw.text) : undefined;
    if (!text) continue;
    const k: PopupKeyword = {
      id: raw.id,
      sceneId: raw.sceneId,
      offsetSec:
        typeof raw.offsetSec === "number" && Number.isFinite(raw.offsetSec) ? raw.offsetSec : 0,
      word: typeof raw.word === "string" ? raw.word : "",
      text,
    };
    if (["label", "big", "sticker"].includes(raw.look as string)) k.look = raw.look as PopupLook;
    if ("sound" in raw) k.sound = raw.sound;
    if (raw.emoji === null || typeof raw.emoji === "string") k.emoji = raw.emoji;
    if (raw.emojiAt === "after" || raw.emojiAt === "before") k.emojiAt = raw.emojiAt;
    if (raw.ai === true) k.ai = true;
    if (typeof raw.aiEmoji === "string") k.aiEmoji = raw.aiEmoji;
    if (POPUP_MOTIONS.includes(raw.motion as PopupMotion)) k.motion = raw.motion as PopupMotion;
    if (["auto", "top", "middle", "bottom"].includes(raw.place as string))
      k.place = raw.place as PopupPlace;
    out.push(k);
  }
  return out;
}

export interface SpokenWord {
  text: string;
  start: number;
  end: number;
}

export interface KeywordScene {
  sceneId: string;
  start: number;
  end: number;
  /** The scene's caption highlights and its plan's, in order. */
  highlights: readonly string[];
}

const norm = (text: string) => text.replace(/[\s\p{P}]+/gu, "").toLowerCase();
const STOP = new Set(DEFAULT_STOP_WORDS.map((w) => w.toLowerCase()));
const NUMBER_START = new RegExp(
  `^(?:[0-9\u0E50-\u0E59]|${[...THAI_NUMBER_WORDS, "ครึ่ง"].join("|")})`,
);

function wordScore(text: string): number {
  const t = text.trim();
  if (!t || STOP.has(t.toLowerCase())) return 0;
  if (NUMBER_START.test(t)) return 4;
  if (/^[A-Za-z]/.test(t) && (t.match(/[A-Za-z0-9]/g) ?? []).length >= 2) return 3;
  if (/^[\u0E00-\u0E7F]/.test(t) && textLength(t) >= 5) return 1;
  return 0;
}

/** Where a text is spoken among timed words: each occurrence's first word start and last word end. */
export function spokenAt(
  text: string,
  words: readonly SpokenWord[],
): { t: number; end: number; word: string }[] {
  const needle = norm(text);
  if (!needle) return [];
  let stream = "";
  const owner: number[] = [];
  words.forEach((w, i) => {
    const n = norm(w.text);
    stream += n;
    for (let k = 0; k < n.length; k++) owner.push(i);
  });
  const out: { t: number; end: number; word: string }[] = [];
  for (let at = stream.indexOf(needle); at >= 0; at = stream.indexOf(needle, at + 1)) {
    const first = words[owner[at]!]!;
    out.push({ t: first.start, end: words[owner[at + needle.length - 1]!]!.end, word: first.text });
  }
  return out;
}

/**
 * Strong words for pop-ups: the scenes' highlights where they are spoken (scored 20 − their place)
 * and every spoken word by kind (numbers 4, Latin 3, long Thai content words 1), after the hook
 * and 0.6 s before the end, spaced by the frequency's gap (half the gap when too few were found).
 */
export function pickKeywords(input: {
  scenes: readonly KeywordScene[];
  words: readonly SpokenWord[];
  totalSec: number;
  hookEndSec?: number;
  frequency: PopupFrequency;
}): PopupKeyword[] {
  const candidates: KeywordCandidate[] = [];
  for (const scene of input.scenes) {
    const inScene = input.words.filter((w) => w.start >= scene.start && w.start < scene.end);
    const seen = new Set<string>();
    scene.highlights.forEach((h, position) => {
      const key = norm(h);
      if (!key || seen.has(key)) return;
      seen.add(key);
      for (const hit of spokenAt(h, inScene)) {
        candidates.push({
          sceneId: scene.sceneId,
          t: hit.t,
          text: h.trim(),
          word: hit.word,
          score: 20 - position,
          ai: true,
        });
      }
    });
    for (const w of inScene) {
      const score = wordScore(w.text);
      if (score > 0)
        candidates.push({
          sceneId: scene.sceneId,
          t: w.start,
          text: w.text.trim(),
          word: w.text,
          score,
          ai: false,
        });
    }
  }
  return pickCandidates(candidates, input);
}

/** How many pop-ups a clip of this length wants at a frequency. */
export function keywordCount(totalSec: number, frequency: PopupFrequency): number {
  if (totalSec <= 0) return 0;
  const f = FREQUENCIES[frequency];
  return Math.min(f.max, Math.max(totalSec < 12 ? 1 : f.min, Math.round(totalSec / f.perSec)));
}

export interface KeywordCandidate {
  sceneId: string;
  t: number;
  text: string;
  word: string;
  score: number;
  ai: boolean;
  aiEmoji?: string;
}

/**
 * The best candidates after the hook and 0.6 s before the end, under the frequency's count and
 * spaced by its gap (half the gap when too few were found), in time order.
 */
export function pickCandidates(
  candidates: readonly KeywordCandidate[],
  input: {
    scenes: readonly { sceneId: string; start: number }[];
    totalSec: number;
    hookEndSec?: number;
    frequency: PopupFrequency;
  },
): PopupKeyword[] {
  const f = FREQUENCIES[input.frequency];
  const from = input.hookEndSec ? input.hookEndSec + 0.3 : 0;
  const to = input.totalSec - 0.6;
  const allowed = candidates.filter((c) => c.t >= from && c.t <= to && keywordText(c.text));
  allowed.sort((a, b) => b.score - a.score || a.t - b.t);
  const count = Math.max(0, keywordCount(input.totalSec, input.frequency));
  const taken: KeywordCandidate[] = [];
  const pass = (gap: number) => {
    for (const c of allowed) {
      if (taken.length >= count) return;
      if (taken.includes(c)) continue;
      if (taken.some((t) => norm(t.text) === norm(c.text) || Math.abs(t.t - c.t) < gap)) continue;
      taken.push(c);
    }
  };
  pass(f.gap);
  if (taken.length < (input.totalSec < 12 ? 1 : f.min)) pass(f.gap / 2);
  return taken
    .sort((a, b) => a.t - b.t)
    .map((c) => {
      const scene = input.scenes.find((s) => s.sceneId === c.sceneId)!;
      const k: PopupKeyword = {
        id: `kw-${c.sceneId}-${Math.round(10 * c.t)}`,
        sceneId: c.sceneId,
        offsetSec: Math.round((c.t - scene.start) * 1000) / 1000,
        word: c.word,
        text: keywordText(c.text)!,
      };
      if (c.ai) k.ai = true;
      if (c.aiEmoji) k.aiEmoji = c.aiEmoji;
      return k;
    });
}

export interface PopupHit {
  id: string;
  sceneId: string;
  t: number;
  end: number;
  text: string;
  word: string;
  look: PopupLook;
  motion?: PopupMotion;
  place?: PopupPlace;
  sound?: unknown;
  emoji?: string | null;
  emojiAt?: "before" | "after";
  ai?: boolean;
  aiEmoji?: string;
  lost?: boolean;
  overHook?: boolean;
}

export const HIT_SEC = 1.4;
const MIN_HIT_SEC = 0.6;
const r3 = (x: number) => Math.round(x * 1000) / 1000;

/** The keywords' hits: at their word nearest their offset (else `lost`), 1.4 s each, never overlapping. */
export function timePopups(
  keywords: readonly PopupKeyword[],
  scenes: readonly { sceneId: string; start: number; end: number }[],
  words: readonly SpokenWord[],
  settings: PopupSettings,
  totalSec: number,
  hookEndSec = 0,
): PopupHit[] {
  const hits: PopupHit[] = [];
  for (const k of keywords) {
    const scene = scenes.find((s) => s.sceneId === k.sceneId);
    if (!scene) continue;
    let t =
      scene.start + Math.min(Math.max(0, k.offsetSec), Math.max(0, scene.end - scene.start - 0.05));
    let lost = false;
    if (k.word.trim()) {
      const inScene = words.filter((w) => w.start >= scene.start && w.start < scene.end);
      const found = spokenAt(k.word, inScene);
      if (found.length)
        t = found.reduce((best, f) => (Math.abs(f.t - t) < Math.abs(best.t - t) ? f : best)).t;
      else lost = true;
    }
    const end = Math.min(totalSec, t + HIT_SEC);
    if (end - t < MIN_HIT_SEC) continue;
    const hit: PopupHit = {
      id: k.id,
      sceneId: k.sceneId,
      t: r3(t),
      end: r3(end),
      text: k.text,
      word: k.word,
      look: k.look ?? settings.look,
    };
    const motion = k.motion ?? settings.motion;
    if (motion !== "pop") hit.motion = motion;
    const place = k.place ?? settings.place;
    if (place !== "auto") hit.place = place;
    const sound = "sound" in k ? k.sound : settings.sound;
    if (sound !== undefined) hit.sound = sound;
    if (k.emoji !== undefined) hit.emoji = k.emoji;
    if (k.emojiAt) hit.emojiAt = k.emojiAt;
    if (k.ai) hit.ai = true;
    if (k.aiEmoji) hit.aiEmoji = k.aiEmoji;
    if (lost) hit.lost = true;
    if (hookEndSec > 0 && t < hookEndSec) hit.overHook = true;
    hits.push(hit);
  }
  hits.sort((a, b) => a.t - b.t);
  const out: PopupHit[] = [];
  for (const hit of hits) {
    const prev = out[out.length - 1];
    if (prev && hit.t < prev.end) {
      if (hit.t - prev.t < MIN_HIT_SEC) continue;
      prev.end = hit.t;
    }
    out.push(hit);
  }
  return out;
}

/** The vertical place of a pop-up (share of the frame height) by subtitle position and place. */
export function popupY(place: PopupPlace, subtitlePosition: string | undefined): number {
  switch (place) {
    case "top":
      return subtitlePosition === "top" ? 0.32 : 0.22;
    case "middle":
      return subtitlePosition === "middle" ? 0.36 : 0.5;
    case "bottom":
      return !subtitlePosition || subtitlePosition === "bottom" ? 0.6 : 0.68;
    default:
      return subtitlePosition === "middle" ? 0.28 : subtitlePosition === "top" ? 0.52 : 0.4;
  }
}

const idPart = (now: number, random: () => number) =>
  `${now.toString(36)}${Array.from({ length: 4 }, () => Math.floor(random() * 36).toString(36)).join("")}`;

/** A keyword added by hand (its text refused when empty or too long). */
export function addKeyword(
  list: readonly PopupKeyword[],
  input: { sceneId: string; offsetSec: number; text: string; word?: string },
  now = Date.now(),
  random: () => number = Math.random,
): PopupKeyword[] | undefined {
  const text = keywordText(input.text);
  if (!text) return undefined;
  return [
    ...list,
    {
      id: `kw-${idPart(now, random)}`,
      sceneId: input.sceneId,
      offsetSec: input.offsetSec,
      word: input.word ?? "",
      text,
    },
  ];
}

export function updateKeyword(
  list: readonly PopupKeyword[],
  id: string,
  patch: Partial<PopupKeyword>,
): PopupKeyword[] | undefined {
  if (patch.text !== undefined && !keywordText(patch.text)) return undefined;
  return list.map((k) =>
    k.id === id
      ? { ...k, ...patch, ...(patch.text !== undefined ? { text: keywordText(patch.text)! } : {}) }
      : k,
  );
}

export function removeKeyword(list: readonly PopupKeyword[], id: string): PopupKeyword[] {
  return list.filter((k) => k.id !== id);
}

/** The pop-ups' part of the finish key, or nothing when untouched. */
export function popupSettingsText(finish: JsonRecord | undefined, keywords: unknown): unknown {
  const own = validFields(finish?.keywordPopup);
  if (Object.keys(own).length === 0 && !Array.isArray(keywords)) return undefined;
  return { settings: own, keywords: Array.isArray(keywords) ? keywords : null };
}

export function lookText(look: PopupLook): { label: string; hint: string } {
  return thEdit.popups.looks[look];
}
