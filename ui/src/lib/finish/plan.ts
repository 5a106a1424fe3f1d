// The finish plan of a clip: the channel's decorations resolved for one clip (hook, logo,
// bumpers, music bed, sounds, transitions, pop-ups, freezes, voice effects), shared by the render,
// the previews and the exports; and the key that tells when a render is outdated.

import type { Music, Sfx, Transition, VoiceFx } from "../../bridge/commands.gen";
import { resolveFont } from "../fonts";
import { stableKeyJson } from "../output/plan";
import type { Channel, Clip } from "../project/types";
import { thEdit } from "../../i18n/thEdit";
import { titleLines, titleTemplate, titleText, titleDuration, type TitleTemplate } from "../cover";
import {
  cutPoints,
  effectiveTransitionStyle,
  planTransitions,
  transitionSettingsText,
  transitionsForEdl,
} from "../motion";
import {
  activeFreezes,
  clipFreezes,
  clipKeywords,
  clipVoiceFx,
  freezePlan,
  freezeSettings,
  freezeSounds,
  pickKeywords,
  popupSettings,
  popupSettingsText,
  timePopups,
  voiceFxSpans,
  type PlannedFreeze,
  type PopupHit,
  type SpokenWord,
} from "../popups";
import {
  clipPlacements,
  density,
  isBuiltinSound,
  paceSounds,
  placementSounds,
  readSoundRef,
  soundFileValue,
  soundKey,
  type PlanSpan,
  type SoundGroup,
  type SoundRef,
} from "../sound";
import { isJsonRecord, type JsonRecord } from "../json/record";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

export interface ChannelTrack {
  id: string;
  path?: string;
  file?: string;
  durationSec?: number;
  credit?: unknown;
  tags?: string[];
  instrumental?: boolean;
}

export interface ChannelAudio {
  musicEnabled: boolean;
  mood: string;
  musicVolume: number;
  licensedOnly: boolean;
  customTracks: ChannelTrack[];
  sfxWhoosh: boolean;
  sfxPop: boolean;
  sfxVolume: number;
  musicUnderBumpers?: boolean;
  sfxDensity?: string;
  popFile?: string;
  whooshFile?: string;
  cutSound?: unknown;
  /** The channel's own sounds: added files and sounds kept from the free search. */
  sfxLibrary?: unknown[];
  /** Keys of the sounds starred in the library. */
  sfxFavorites?: string[];
}

/** The channel's audio settings over their defaults (music off when the brand's music is `none`). */
export function channelAudio(channel: Channel | undefined): ChannelAudio {
  const stored = isJsonRecord(channel?.audio) ? (channel!.audio as JsonRecord) : undefined;
  const out: ChannelAudio = {
    musicEnabled: channel?.style?.brand?.music !== "none",
    mood: "soft",
    musicVolume: 20,
    licensedOnly: true,
    customTracks: [],
    sfxWhoosh: true,
    sfxPop: true,
    sfxVolume: 60,
  };
  if (!stored) return out;
  if (typeof stored.musicEnabled === "boolean") out.musicEnabled = stored.musicEnabled;
  if (typeof stored.mood === "string") out.mood = stored.mood;
  if (typeof stored.musicVolume === "number") out.musicVolume = stored.musicVolume;
  if (typeof stored.licensedOnly === "boolean") out.licensedOnly = stored.licensedOnly;
  if (Array.isArray(stored.customTracks)) {
    out.customTracks = stored.customTracks.filter(
      (t): t is ChannelTrack => isJsonRecord(t) && typeof t.id === "string",
    );
  }
  if (typeof stored.sfxWhoosh === "boolean") out.sfxWhoosh = stored.sfxWhoosh;
  if (typeof stored.sfxPop === "boolean") out.sfxPop = stored.sfxPop;
  if (typeof stored.sfxVolume === "number") out.sfxVolume = stored.sfxVolume;
  if (typeof stored.musicUnderBumpers === "boolean")
    out.musicUnderBumpers = stored.musicUnderBumpers;
  if (typeof stored.sfxDensity === "string") out.sfxDensity = stored.sfxDensity;
  if (typeof stored.popFile === "string" && stored.popFile) out.popFile = stored.popFile;
  if (typeof stored.whooshFile === "string" && stored.whooshFile)
    out.whooshFile = stored.whooshFile;
  if (stored.cutSound !== undefined) out.cutSound = stored.cutSound;
  if (Array.isArray(stored.sfxLibrary)) out.sfxLibrary = stored.sfxLibrary.filter(isJsonRecord);
  if (Array.isArray(stored.sfxFavorites)) {
    out.sfxFavorites = stored.sfxFavorites.filter((k): k is string => typeof k === "string");
  }
  return out;
}

/** "{n} วิ" under a minute, else "{m}:{ss} นาที". */
export function lengthText(seconds: number): string {
  const s = Math.round(seconds);
  if (s < 60) return thEdit.finish.seconds(s);
  return thEdit.finish.minutes(`${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`);
}

export type LogoCorner = "tl" | "tr" | "bl" | "br";

export interface LogoSettings {
  corner: LogoCorner;
  enabled: boolean;
  sizePct: number;
  opacity: number;
  path?: string;
  src?: string;
}

/** A corner from a stored value: `tl`…`br`, or a Thai text ("ล่าง" bottom, "ซ้าย" left). */
export function logoCorner(value: unknown): LogoCorner {
  if (value === "tl" || value === "tr" || value === "bl" || value === "br") return value;
  const text = typeof value === "string" ? value : "";
  return `${text.includes("ล่าง") ? "b" : "t"}${text.includes("ซ้าย") ? "l" : "r"}` as LogoCorner;
}

export function channelLogo(channel: Channel): LogoSettings | undefined {
  const raw = channel.style?.brand?.logo as JsonRecord | undefined;
  if (!isJsonRecord(raw)) return undefined;
  const path =
    typeof raw.path === "string" ? raw.path : typeof raw.file === "string" ? raw.file : undefined;
  const src = typeof raw.src === "string" ? raw.src : undefined;
  if (!path && !src) return undefined;
  return {
    corner: logoCorner(raw.corner),
    enabled: raw.enabled !== false,
    sizePct: typeof raw.sizePct === "number" ? raw.sizePct : 12,
    opacity: typeof raw.opacity === "number" ? raw.opacity : 100,
    ...(path ? { path } : {}),
    ...(src ? { src } : {}),
  };
}

export type BumperTemplate =
  "subscribe" | "website" | "next-clip" | "channel-title" | "topic-title";
export const BUMPER_TEMPLATES: readonly { id: BumperTemplate; slot: "intro" | "outro" }[] = [
  { id: "subscribe", slot: "outro" },
  { id: "website", slot: "outro" },
  { id: "next-clip", slot: "outro" },
  { id: "channel-title", slot: "intro" },
  { id: "topic-title", slot: "intro" },
];

export interface BumperCard {
  template: BumperTemplate;
  title: string;
  subtitle: string;
  durationSec: number;
}

export type BumperPlan =
  | null
  | { kind: "clip"; file: string }
  | { kind: "missing"; file: string }
  | { kind: "card"; card: BumperCard };

/** The slot's card of a template (its first template when not one of the slot's) for a channel. */
export function defaultBumperCard(
  slot: "intro" | "outro",
  template: unknown,
  channelName: string,
): BumperCard {
  const valid =
    BUMPER_TEMPLATES.find((t) => t.id === template && t.slot === slot) ??
    BUMPER_TEMPLATES.find((t) => t.slot === slot)!;
  const text = thEdit.finish.bumpers[valid.id];
  return {
    template: valid.id,
    title: valid.id === "channel-title" ? channelName : text.title,
    subtitle: text.subtitle,
    durationSec: slot === "intro" ? 2 : 3,
  };
}

function readCard(raw: unknown, slot: "intro" | "outro", channelName: string): BumperCard {
  const base = defaultBumperCard(slot, isJsonRecord(raw) ? raw.template : undefined, channelName);
  if (!isJsonRecord(raw)) return base;
  return {
    ...base,
    ...(typeof raw.title === "string" ? { title: raw.title } : {}),
    ...(typeof raw.subtitle === "string" ? { subtitle: raw.subtitle } : {}),
    ...(typeof raw.durationSec === "number" && raw.durationSec > 0
      ? { durationSec: raw.durationSec }
      : {}),
  };
}

export function bumperOf(channel: Channel, clip: Clip, slot: "intro" | "outro"): BumperPlan {
  const finish = clip.finish ?? {};
  if (finish[slot] === false) return null;
  const stored = channel.style?.brand?.[`${slot}Slot`];
  const s = isJsonRecord(stored) ? stored : {};
  const mode = s.mode === "clip" || s.mode === "card" ? s.mode : "off";
  const topic = (card: BumperCard): BumperCard => {
    if (card.template !== "topic-title") return card;
    const text = thEdit.finish.bumpers["topic-title"];
    return {
      ...card,
      title:
        !card.title.trim() || card.title === text.title
          ? clip.title.trim() || channel.name
          : card.title,
      subtitle: card.subtitle === text.subtitle ? channel.name : card.subtitle,
    };
  };
  if (mode === "off")
    return finish[slot] === true
      ? { kind: "card", card: topic(readCard(s.card, slot, channel.name)) }
      : null;
  if (mode === "clip") {
    const c = isJsonRecord(s.clip) ? s.clip : {};
    if (typeof c.path === "string" && c.path) return { kind: "clip", file: c.path };
    return typeof c.file === "string" && c.file ? { kind: "missing", file: c.file } : null;
  }
  return { kind: "card", card: topic(readCard(s.card, slot, channel.name)) };
}

/** The 32-bit FNV-1a hash of a text. */
export function fnv1a(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
  return h;
}

export interface HookPlan {
  text: string;
  accentWord: string;
  durationSec: number;
  effect: string;
  dim: boolean;
  cover?: { template: TitleTemplate; lines: ReturnType<typeof titleLines>; channelName: string };
  font: string;
  accent: string;
}

export interface FinishPlan {
  hook: HookPlan | null;
  hookFont: { font: string; weight: number };
  logo?: LogoSettings;
  intro: BumperPlan;
  outro: BumperPlan;
  music?: Music;
  sfx: Sfx[];
  grade?: "vivid" | "warm" | "cinematic";
  track?: ChannelTrack & { missing?: boolean };
  transitions: Transition[];
  popups: PopupHit[];
  freezes: PlannedFreeze[];
  cutCredits: string[];
  voiceFx: VoiceFx[];
  /** The sound rows of the clip's sound panel. */
  soundRows: SoundRow[];
}

/** A scene plan with what the finish reads of it. */
export interface FinishScene extends PlanSpan {
  beat: string;
  highlights: readonly string[];
}

export interface FinishInput {
  channel: Channel;
  clip: Clip;
  totalSec: number;
  /** The scenes' plans on the output timeline. */
  scenes: readonly FinishScene[];
  /** Output-timeline words of the clip. */
  words: readonly SpokenWord[];
  /** Words for the pop-up pick (default: the words with text). */
  spoken?: readonly SpokenWord[];
  /** Caption pop words on the output timeline. */
  pops: readonly { text: string; start: number; end: number }[];
  hookAccent?: string;
  noPopups?: boolean;
}

const LATIN_RUN = /[A-Za-z0-9][A-Za-z0-9.%+-]*/;

/**
 * The opening hook's text: the clip's own, else the first storyboard scene's on-screen text,
 * else the clip title, white space collapsed. The hook drawn, the finish key and the finish
 * summary all read it here, so what the summary names is what the render burns in.
 */
export function hookTextOf(clip: Clip): string {
  const board = clip.board?.scenes as JsonRecord[] | undefined;
  const onScreen =
    typeof board?.[0]?.onScreenText === "string" ? (board[0]!.onScreenText as string) : "";
  return (clip.hookText?.trim() || onScreen.trim() || clip.title || "").replace(/\s+/g, " ").trim();
}

function plainHook(input: FinishInput, channel: Channel, clip: Clip): HookPlan | null {
  if (input.totalSec <= 0.5) return null;
  const first = input.scenes[0];
  const text = hookTextOf(clip);
  const hookStyle = channel.style.hook;
  const font = resolveFont(hookStyle?.font ?? "Kanit", undefined, 700);
  const accent =
    input.hookAccent ??
    (typeof channel.style.subtitle?.emphasisColor === "string"
      ? (channel.style.subtitle.emphasisColor as string)
      : (channel.style.brand?.color ?? "#FDE047"));
  const template = titleTemplate(channel.style.cover);
  if (template?.enabled) {
    const lines = titleLines(clip, text);
    const joined = titleText(lines);
    if (!joined) return null;
    const hookScene = first && /hook/i.test(first.beat) ? first.outEnd - first.outStart : 0;
    return {
      text: joined,
      accentWord: lines.accent[0] ?? "",
      durationSec: r3(titleDuration(template, hookScene, input.totalSec)),
      effect: hookStyle?.effect || "zoom",
      dim: false,
      cover: { template, lines, channelName: channel.name },
      font: font.font,
      accent,
    };
  }
  if (!text) return null;
  let length: number;
  const stored = hookStyle?.length as unknown;
  if (stored === "auto")
    length = first && /hook/i.test(first.beat) ? first.outEnd - first.outStart : 3;
  else length = typeof stored === "number" ? stored : 3;
  length = Math.min(input.totalSec, Math.min(5, Math.max(2, length)));
  const highlight = (first?.highlights ?? []).find((h) => h && text.includes(h));
  return {
    text,
    accentWord: highlight ?? LATIN_RUN.exec(text)?.[0] ?? "",
    durationSec: r3(length),
    effect: hookStyle?.effect ?? "pop",
    dim: hookStyle?.dimBackground === true,
    font: font.font,
    accent,
  };
}

function chooseTrack(
  channel: Channel,
  clip: Clip,
  audio: ChannelAudio,
): (ChannelTrack & { missing?: boolean }) | undefined {
  const music = clip.music ?? {};
  if (music.mode === "none") return undefined;
  const tracks = audio.customTracks.filter((t) => typeof t.path === "string" && t.path);
  const auto = () =>
    audio.musicEnabled && tracks.length ? tracks[fnv1a(clip.id) % tracks.length] : undefined;
  if (music.mode === "track") {
    const chosen = audio.customTracks.find((t) => t.id === music.trackId && t.path);
    if (chosen) return chosen;
    const fallback = auto();
    return fallback ? { ...fallback, missing: true } : undefined;
  }
  void channel;
  return auto();
}

/** Word spans merged when less than 0.3 s apart (the speech the music ducks under). */
export function speechSpans(
  words: readonly { start: number; end: number }[],
): { start: number; end: number }[] {
  const sorted = [...words].filter((w) => w.end > w.start).sort((a, b) => a.start - b.start);
  const out: { start: number; end: number }[] = [];
  for (const w of sorted) {
    const last = out[out.length - 1];
    if (last && w.start - last.end < 0.3) last.end = Math.max(last.end, w.end);
    else out.push({ start: w.start, end: w.end });
  }
  return out.map((s) => ({ start: r3(s.start), end: r3(s.end) }));
}

export interface SoundRow {
  key: string;
  t: number;
  kind: "whoosh" | "pop" | "placed";
  sound: string;
  skipped: boolean;
  paced: boolean;
}

const MAX_SFX = 64;

function refSfx(ref: SoundRef, at: number[], gain: number, cut: boolean, whooshFile?: string): Sfx {
  if (ref.kind === "builtin") return { sound: ref.sound, at, gain };
  if (cut && whooshFile && ref.kind === "file" && ref.path === whooshFile)
    return { sound: "whoosh", file: ref.path, at, gain };
  const d = ref.kind === "file" || ref.kind === "bundled" ? ref.durationSec : undefined;
  return {
    sound: "file",
    file: soundFileValue(ref)!,
    at,
    gain: r3(gain / 2),
    maxSec: d && d > 0 ? Math.min(8, Math.max(0.1, d)) : 8,
  };
}

/** Everything a clip's finish decorates it with, for a clip of `totalSec` seconds. */
export function finishPlan(input: FinishInput): FinishPlan {
  const { channel, clip, totalSec } = input;
  const finish = clip.finish ?? {};
  const audio = channelAudio(channel);
  const hookFont = resolveFont(channel.style.hook?.font ?? "Kanit", undefined, 700);
  const hook = plainHook(input, channel, clip);

  const logo = (() => {
    const own = channelLogo(channel);
    if (!own || finish.logo === false) return undefined;
    if (finish.logo === true) return { ...own, enabled: true };
    return own.enabled ? own : undefined;
  })();

  const track = chooseTrack(channel, clip, audio);
  const intro = bumperOf(channel, clip, "intro");
  const outro = bumperOf(channel, clip, "outro");
  let music: Music | undefined;
  if (track?.path) {
    const volume = Math.min(100, Math.max(0, audio.musicVolume));
    music = {
      file: track.path,
      gain: 0.35,
      duckGain: r3((0.35 * volume) / 100),
      speech: speechSpans(input.words),
      fadeInMs: 1000,
      fadeOutMs: 1500,
    };
    const hasBumper = [intro, outro].some((b) => b !== null && b.kind !== "missing");
    if (audio.musicUnderBumpers && hasBumper) music.underBumpers = true;
  }

  const gradeValue = channel.style.brand?.colorGrade;
  const grade =
    gradeValue === "vivid" || gradeValue === "warm" || gradeValue === "cinematic"
      ? gradeValue
      : undefined;

  // Transitions at the cuts.
  const style = effectiveTransitionStyle(channel.style.transitions, finish);
  const cuts = cutPoints(input.scenes, totalSec);
  const planned = planTransitions(cuts, style, finish, totalSec);
  const transitions = transitionsForEdl(planned, style);

  // Pop-ups.
  const popStyle = popupSettings(channel.style.keywordPopup, finish.keywordPopup);
  let popups: PopupHit[] = [];
  if (!input.noPopups && popStyle.enabled) {
    const stored = Array.isArray(clip.keywords) ? clipKeywords(clip.keywords) : undefined;
    const hookEnd = hook?.durationSec ?? 0;
    const keywords =
      stored ??
      pickKeywords({
        scenes: input.scenes.map((s) => ({
          sceneId: s.sceneId,
          start: s.outStart,
          end: s.outEnd,
          highlights: s.highlights,
        })),
        words: input.spoken ?? input.words.filter((w) => w.text.trim()),
        totalSec,
        hookEndSec: hookEnd,
        frequency: popStyle.frequency,
      });
    popups = timePopups(
      keywords,
      input.scenes.map((s) => ({ sceneId: s.sceneId, start: s.outStart, end: s.outEnd })),
      input.words,
      popStyle,
      totalSec,
      hookEnd,
    );
  }

  // Freezes and voice effects.
  const fz = freezeSettings(channel.style.freeze, finish.freeze);
  const freezes = activeFreezes(fz, freezePlan(clipFreezes(clip.freezes), input.scenes, totalSec));
  const voiceFx = voiceFxSpans(clipVoiceFx(clip.voiceFx), input.scenes, totalSec);

  // Sounds.
  const skip = new Set(finish.sfxSkip);
  const volume = Math.min(100, Math.max(0, audio.sfxVolume));
  const gain = r3(volume / 100);
  const groups: SoundGroup[] = [];
  const rows: SoundRow[] = [];
  const cutCredits: string[] = [];
  const sfxOff = finish.sfxOff === true;
  const placements = clipPlacements(clip.sfx);
  if (!sfxOff) {
    const cutSfx = finish.cutSfx ?? {};
    const cutHits: Sfx[] = [];
    if (audio.sfxWhoosh && volume > 0) {
      for (const cut of cuts) {
        const key = `whoosh:${cut.sceneId}`;
        const ref =
          readSoundRef(cutSfx[cut.sceneId]) ??
          readSoundRef(audio.cutSound) ??
          (audio.whooshFile
            ? ({ kind: "file", path: audio.whooshFile } as SoundRef)
            : ({ kind: "builtin", sound: "click" } as SoundRef));
        rows.push({
          key,
          t: r3(cut.t),
          kind: "whoosh",
          sound: soundKey(ref),
          skipped: skip.has(key),
          paced: false,
        });
        if (skip.has(key)) continue;
        cutHits.push(refSfx(ref, [r3(cut.t)], gain, true, audio.whooshFile));
        if (ref.kind === "file" && ref.credit) cutCredits.push(ref.credit);
      }
      groups.push({ kind: "cut", sfx: cutHits });
    }
    const emphasisOn = channel.style.subtitle?.emphasis !== "none";
    if (audio.sfxPop && volume > 0 && emphasisOn) {
      const times = [...new Set(input.pops.map((p) => r3(p.start)))].sort((a, b) => a - b);
      const at: number[] = [];
      for (const t of times) {
        const key = `pop:${t.toFixed(2)}`;
        rows.push({
          key,
          t,
          kind: "pop",
          sound: audio.popFile ? `file:${audio.popFile}` : "builtin:pop",
          skipped: skip.has(key),
          paced: false,
        });
        if (skip.has(key) || popups.some((h) => Math.abs(h.t - t) < 0.3)) continue;
        at.push(t);
      }
      if (at.length) {
        groups.push({
          kind: "pop",
          sfx: [
            audio.popFile
              ? { sound: "file", file: audio.popFile, at, gain: r3(gain / 2), maxSec: 0.8 }
              : { sound: "pop", at, gain },
          ],
        });
      }
    }
    const plans = input.scenes;
    for (const p of placements) {
      const key = `placed:${p.id}`;
      rows.push({
        key,
        t: 0,
        kind: "placed",
        sound: soundKey(p.ref),
        skipped: skip.has(key),
        paced: false,
      });
    }
    const own = placements.filter((p) => !p.ai && !skip.has(`placed:${p.id}`));
    const ai = placements.filter((p) => p.ai && !skip.has(`placed:${p.id}`));
    groups.push({ kind: "manual", sfx: placementSounds(own, plans, totalSec) });
    groups.push({ kind: "manual", sfx: freezeSounds(freezes, fz, volume) });
    const aiSfx = placementSounds(ai, plans, totalSec);
    groups.push({ kind: "ai", sfx: aiSfx });
    const taken = [
      ...cutHits,
      ...groups.filter((g) => g.kind === "manual" || g.kind === "ai").flatMap((g) => g.sfx),
    ].flatMap((s) => s.at);
    const popupSfx: Sfx[] = [];
    for (const hit of popups) {
      const ref =
        hit.sound === null
          ? undefined
          : (readSoundRef(hit.sound) ?? ({ kind: "builtin", sound: "pop" } as SoundRef));
      if (!ref || volume <= 0 || taken.some((t) => Math.abs(t - hit.t) < 0.3)) continue;
      popupSfx.push(refSfx(ref, [hit.t], gain, false));
    }
    groups.push({ kind: "popup", sfx: popupSfx });
  }
  const speech = speechSpans(input.words);
  const paced = sfxOff
    ? { sfx: [], dropped: [] }
    : paceSounds({ density: density(finish.sfxDensity ?? audio.sfxDensity), speech, groups });
  for (const row of rows) {
    if (row.kind === "placed") {
      const p = placements.find((x) => `placed:${x.id}` === row.key)!;
      const plan = input.scenes.find((s) => s.sceneId === p.sceneId);
      row.t = plan ? r3(plan.outStart) : 0;
    }
    if (paced.dropped.some((d) => Math.abs(d.at - row.t) < 1e-6)) row.paced = true;
  }
  rows.sort((a, b) => a.t - b.t || a.key.localeCompare(b.key));

  return {
    hook,
    hookFont,
    ...(logo ? { logo } : {}),
    intro,
    outro,
    ...(music ? { music } : {}),
    sfx: paced.sfx.filter((s) => isBuiltinSound(s.sound) || s.sound === "file").slice(0, MAX_SFX),
    ...(grade ? { grade } : {}),
    ...(track ? { track } : {}),
    transitions,
    popups,
    freezes,
    cutCredits: sfxOff ? [] : [...new Set(cutCredits)],
    voiceFx,
    soundRows: rows,
  };
}

/**
 * A text that changes whenever a decoration of the clip would change. It is JSON with its
 * objects' keys sorted: the stored documents come back from the back end with their keys
 * sorted, so a key written in the order the page made its objects would differ after a reload
 * for the same decoration.
 */
export function finishKey(channel: Channel, clip: Clip): string {
  const finish = clip.finish ?? {};
  const audio = channelAudio(channel);
  const template = titleTemplate(channel.style.cover);
  const hookText = hookTextOf(clip);
  const lines = titleLines(clip, hookText);
  const bumper = (b: BumperPlan) =>
    b === null ? null : b.kind === "card" ? { card: b.card } : { file: b.file };
  const logo = channelLogo(channel);
  const logoOn = logo && finish.logo !== false && (finish.logo === true || logo.enabled);
  const track = chooseTrack(channel, clip, audio);
  const style = effectiveTransitionStyle(channel.style.transitions, finish);
  const key: JsonRecord = {
    opening: template?.enabled
      ? [lines.line1, lines.line2, lines.line3 ?? "", lines.nameTag ?? "", lines.accent]
      : hookText,
    intro: bumper(bumperOf(channel, clip, "intro")),
    outro: bumper(bumperOf(channel, clip, "outro")),
    logo: logoOn ? [logo!.corner, logo!.sizePct ?? null] : null,
    music: track?.path ?? null,
  };
  const transitions = transitionSettingsText(style, finish);
  if (transitions !== undefined) key.transitions = transitions;
  const popups = popupSettingsText(finish, clip.keywords);
  if (popups !== undefined) key.popups = popups;
  if (Array.isArray(clip.freezes) || finish.freeze !== undefined)
    key.freezes = { on: finish.freeze ?? null, list: clip.freezes ?? null };
  const fx = clipVoiceFx(clip.voiceFx);
  if (fx.length) key.voiceFx = fx.map((v) => [v.sceneId, v.effect, v.span ?? null]);
  if (finish.sfxOff === true) key.sfx = "off";
  else {
    const skip = [...(finish.sfxSkip ?? [])].sort();
    const cutSound = readSoundRef(audio.cutSound);
    key.sfx = {
      whoosh: audio.sfxWhoosh ? (cutSound ? soundKey(cutSound) : (audio.whooshFile ?? 1)) : 0,
      cut: audio.sfxWhoosh ? (finish.cutSfx ?? null) : null,
      pop: audio.sfxPop && channel.style.subtitle?.emphasis !== "none" ? (audio.popFile ?? 1) : 0,
      volume: audio.sfxVolume,
      skip,
      placed: clipPlacements(clip.sfx).map((p) => [p.sceneId, soundKey(p.ref), p.anchor, p.volume]),
    };
  }
  return stableKeyJson(key);
}

/** A finish key in one form: its JSON with sorted keys; a text that is not JSON as it is. */
function finishKeyForm(key: string): string {
  try {
    return stableKeyJson(JSON.parse(key));
  } catch {
    return key;
  }
}

/**
 * Whether two finish keys name the same decoration. Keys stored before they were sorted hold
 * their objects' keys in the order the page wrote them, so both are compared in one form.
 */
export function sameFinishKey(a: string, b: string): boolean {
  return a === b || finishKeyForm(a) === finishKeyForm(b);
}

/** The rows of a clip's sound panel (whooshes, pops, placed sounds; skipped and paced marked). */
export function clipSoundList(input: FinishInput): SoundRow[] {
  return finishPlan({ ...input, noPopups: input.noPopups ?? false }).soundRows;
}
