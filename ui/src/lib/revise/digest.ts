// The clip as the AI sees it when the creator asks for changes: its scenes with times and
// sentences, its sound effects, music, opening text, bumpers, cut tightness, subtitles, zoom,
// transitions and pop-ups; and the text form of that digest that opens the request.
import {
  TIGHTNESS_LEVELS,
  clipCutOptions,
  clipLevel,
  scenePhraseIds,
  type PlanScene,
} from "../cut";
import { channelAudio, type FinishPlan, type FinishScene } from "../finish";
import { cutPoints, effectiveTransitionStyle, planTransitions } from "../motion";
import { clipPlacements } from "../sound";
import { titleTemplate } from "../cover";
import { sanitizePromptText } from "../ai";
import type { Phrase } from "../thai";
import type { Channel, Clip } from "../project/types";
import { isJsonRecord, type JsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export const LIMITS = {
  opsMax: 12,
  opsSchemaMax: 16,
  textMax: 300,
  hookMax: 120,
  coverLineMax: 40,
  accentMax: 3,
  moodMax: 60,
  reasonMax: 200,
  replyMax: 300,
  instructionMax: 200,
  requestMax: 600,
  sceneTextMax: 200,
  lineTextMax: 160,
} as const;

export interface DigestScene {
  id: string;
  /** 1-based. */
  n: number;
  beat: string;
  text: string;
  onScreenText?: string;
  start: number;
  end: number;
  /** The creator's own zoom points in the scene. */
  zoomPoints?: number;
  /** The scene whose line this cold open copies (1-based), 0 when unknown. */
  coldOpenOf?: number;
  /** The transcript sentences of the scene, when it has more than one. */
  lines?: { id: string; text: string }[];
}

export type CueKind = "whoosh" | "pop" | "placed";

export interface DigestCue {
  id: string;
  kind: CueKind;
  t: number;
  sceneId?: string;
  sound: string;
  skipped: boolean;
}

export interface ClipDigest {
  kind: "footage" | "voiceover";
  title: string;
  totalSec: number;
  scenes: DigestScene[];
  cues: DigestCue[];
  sfxOff: boolean;
  sfxDensity: "low" | "normal" | "full";
  sfxVolume: number;
  music: { mode: "track" | "none" | "channel"; song: string | null };
  coverTemplate: boolean;
  cover?: { line1: string; line2: string; accent: string[] };
  hookText: string;
  intro: boolean;
  outro: boolean;
  logo: boolean;
  channelHas: { logo: boolean; intro: boolean; outro: boolean };
  tightness?: { level: number; name: string };
  subtitles: boolean;
  zoomScenes: number | null;
  transitionStyle: string;
  transitions: { sceneId: string; t: number; kind: string | null }[];
  popups?: {
    on: boolean;
    list: { id: string; text: string; t: number; sceneId: string; emoji?: string }[];
  };
}

export interface DigestInput {
  channel: Channel;
  clip: Clip;
  /** The clip's cut view: its scenes on the output timeline. */
  scenes: readonly FinishScene[];
  /** The clip's finish as it would render (sound rows, pop-ups, bumpers, logo, track). */
  finish: FinishPlan;
  /** Transcript phrases (footage clips). */
  phrases?: readonly Phrase[];
  /** The clip's subtitle switch. */
  subtitles: boolean;
  /** Whether the clip's keyword pop-ups are on. */
  popupsOn?: boolean;
}

const r1 = (t: number) => Math.round(t * 10) / 10;
const collapse = (text: string) => text.replace(/\s+/g, " ").trim();

function cut(text: string, max: number): string {
  return cutToLimit(collapse(text), max);
}

function fileStem(path: string): string {
  const name = path.split(/[\\/]/).pop() ?? path;
  return name.replace(/\.[A-Za-z0-9]{2,5}$/, "");
}

function soundName(key: string): string {
  if (key.startsWith("builtin:")) return key.slice("builtin:".length);
  if (key.startsWith("bundled:")) return key.slice("bundled:".length);
  if (key.startsWith("file:")) return fileStem(key.slice("file:".length));
  return fileStem(key);
}

function densityOf(value: unknown): ClipDigest["sfxDensity"] {
  return value === "low" || value === "full" ? value : "normal";
}

function slotOn(channel: Channel, slot: "introSlot" | "outroSlot"): boolean {
  const stored = channel.style?.brand?.[slot];
  return isJsonRecord(stored) && (stored.mode === "clip" || stored.mode === "card");
}

export function clipDigest(input: DigestInput): ClipDigest {
  const { channel, clip, finish } = input;
  const clipFinish = clip.finish ?? {};
  const kind = clip.voiceover ? "voiceover" : "footage";
  const boardScenes = (clip.board?.scenes ?? []) as PlanScene[];
  const display = clip.scenes ?? [];
  const plans = new Map(input.scenes.map((s) => [s.sceneId, s] as const));
  const lastPlan = input.scenes[input.scenes.length - 1];
  const totalSec = r1(clip.board?.totalSec || lastPlan?.outEnd || 0);
  const byPhrase = new Map((input.phrases ?? []).map((p) => [p.id, p] as const));
  const options = clip.board ? clipCutOptions(clip, channel) : null;

  // Footage: the board's scenes in play order; voice-over: the narration scenes.
  const order: { id: string; beat: string; text: string; onScreen?: string; board?: PlanScene }[] =
    clip.board
      ? boardScenes.map((b) => {
          const shown = display.find((d) => d.id === b.id);
          return {
            id: b.id,
            beat: b.beat ?? "",
            text: shown?.text ?? "",
            onScreen: typeof b.onScreenText === "string" ? b.onScreenText : undefined,
            board: b,
          };
        })
      : ((clip.voiceover?.scenes ?? []) as JsonRecord[]).map((s, i) => ({
          id: typeof s.id === "string" ? s.id : (display[i]?.id ?? `s${i + 1}`),
          beat: typeof s.beat === "string" ? s.beat : (display[i]?.kind ?? ""),
          text: typeof s.text === "string" ? s.text : (display[i]?.text ?? ""),
          onScreen: typeof s.onScreenText === "string" ? s.onScreenText : undefined,
        }));
  const numberOf = new Map(order.map((s, i) => [s.id, i + 1] as const));

  const scenes: DigestScene[] = order.map((s, i) => {
    const plan = plans.get(s.id);
    const scene: DigestScene = {
      id: s.id,
      n: i + 1,
      beat: s.beat,
      text: cut(s.text, LIMITS.sceneTextMax),
      start: r1(plan?.outStart ?? 0),
      end: r1(plan?.outEnd ?? 0),
    };
    if (s.onScreen?.trim()) scene.onScreenText = cut(s.onScreen, LIMITS.sceneTextMax);
    const shown = display.find((d) => d.id === s.id);
    const points = Array.isArray(shown?.options?.zoomPoints) ? shown.options.zoomPoints.length : 0;
    if (points > 0) scene.zoomPoints = points;
    if (s.board?.coldOpenOf !== undefined) scene.coldOpenOf = numberOf.get(s.board.coldOpenOf) ?? 0;
    if (s.board && options) {
      const lines = scenePhraseIds(s.board, options).flatMap((id) => {
        const p = byPhrase.get(id);
        return p ? [{ id, text: cut(p.text, LIMITS.lineTextMax) }] : [];
      });
      if (lines.length > 1) scene.lines = lines;
    }
    return scene;
  });

  const placements = clipPlacements(clip.sfx);
  const cues: DigestCue[] = finish.soundRows.map((row) => {
    const cue: DigestCue = {
      id: row.key,
      kind: row.kind,
      t: r1(row.t),
      sound: soundName(row.sound),
      skipped: row.skipped,
    };
    if (row.key.startsWith("whoosh:")) cue.sceneId = row.key.slice("whoosh:".length);
    else if (row.key.startsWith("placed:")) {
      const placement = placements.find((p) => `placed:${p.id}` === row.key);
      if (placement) cue.sceneId = placement.sceneId;
    }
    return cue;
  });

  const audio = channelAudio(channel);
  const music = clip.music ?? {};
  const track = finish.track;
  const credit = isJsonRecord(track?.credit) ? track.credit : {};
  const song = track
    ? typeof credit.title === "string" && credit.title.trim()
      ? credit.title.trim()
      : fileStem(track.file ?? track.path ?? "")
    : null;

  const template = titleTemplate(channel.style.cover);
  const coverTemplate = template?.enabled === true;
  const firstOnScreen = order[0]?.onScreen ?? "";
  const digest: ClipDigest = {
    kind,
    title: collapse(clip.title ?? ""),
    totalSec,
    scenes,
    cues,
    sfxOff: clipFinish.sfxOff === true,
    sfxDensity: densityOf(clipFinish.sfxDensity ?? audio.sfxDensity),
    sfxVolume: audio.sfxVolume,
    music: {
      mode: music.mode === "none" || !track ? "none" : music.mode === "track" ? "track" : "channel",
      song,
    },
    coverTemplate,
    hookText: collapse(clip.hookText || firstOnScreen || ""),
    intro: finish.intro !== null,
    outro: finish.outro !== null,
    logo: finish.logo !== undefined,
    channelHas: {
      logo: Boolean(channel.style?.brand?.logo?.file),
      intro: slotOn(channel, "introSlot"),
      outro: slotOn(channel, "outroSlot"),
    },
    subtitles: input.subtitles,
    zoomScenes: kind === "voiceover" ? null : display.filter((d) => d.options?.zoom).length,
    transitionStyle: effectiveTransitionStyle(channel.style.transitions, clipFinish),
    transitions: [],
  };
  if (clip.cover) {
    const accent = Array.isArray(clip.cover.accent)
      ? (clip.cover.accent as string[])
      : typeof clip.cover.accent === "string"
        ? clip.cover.accent.split(/[,\n]/)
        : [];
    digest.cover = {
      line1: collapse(clip.cover.line1 ?? ""),
      line2: collapse(clip.cover.line2 ?? ""),
      accent: accent.map((a) => a.trim()).filter(Boolean),
    };
  }
  if (kind === "footage") {
    const level = clipLevel(clip.tightness, channel).level;
    digest.tightness = { level, name: TIGHTNESS_LEVELS[level - 1]!.name };
  }
  const style = effectiveTransitionStyle(channel.style.transitions, clipFinish);
  digest.transitions = planTransitions(
    cutPoints(input.scenes, totalSec),
    style,
    clipFinish,
    totalSec,
  ).map((p) => ({ sceneId: p.sceneId, t: r1(p.t), kind: p.kind }));
  const stored = Array.isArray(clip.keywords) ? clip.keywords : null;
  if (stored !== null || finish.popups.length > 0) {
    digest.popups = {
      on: input.popupsOn ?? finish.popups.length > 0,
      list: finish.popups.map((hit) => ({
        id: hit.id,
        text: hit.text,
        t: r1(hit.t),
        sceneId: hit.sceneId,
        ...(hit.emoji ? { emoji: hit.emoji } : {}),
      })),
    };
  }
  return digest;
}

/** Minutes, seconds with one decimal padded to four characters: "0:03.5", "1:12.0". */
export function clockText(sec: number): string {
  const tenths = Math.max(0, Math.round(sec * 10));
  const minutes = Math.floor(tenths / 600);
  const seconds = ((tenths % 600) / 10).toFixed(1).padStart(4, "0");
  return `${minutes}:${seconds}`;
}

const CUE_KIND_TEXT: Record<CueKind, string> = {
  whoosh: "whoosh at a scene change",
  pop: "pop on a keyword",
  placed: "placed in a scene",
};

const data = (text: string, max = 400) => sanitizePromptText(text, max);

/** The digest as the first lines of the request's message. */
export function digestText(digest: ClipDigest): string {
  const lines: string[] = [];
  lines.push(
    `Clip kind: ${
      digest.kind === "footage"
        ? "footage (cut from the creator's own talking-head footage; the words are what the creator said)"
        : "voice-over (AI narration lines over pictures; each scene = one narration line)"
    }`,
  );
  lines.push(`Title: ${data(digest.title, 120) || "(untitled)"}`);
  lines.push(`Length: ${Math.round(digest.totalSec)} s`);
  lines.push("");
  lines.push("Scenes, in order (id · beat · time · what is said):");
  for (const s of digest.scenes) {
    let line = `${s.n}. ${s.id} · ${data(s.beat, 60) || "-"}`;
    if (s.coldOpenOf !== undefined) {
      line +=
        s.coldOpenOf > 0
          ? ` · COLD OPEN (copies the line of scene ${s.coldOpenOf}, which plays again later)`
          : " · COLD OPEN (its line plays again later)";
    }
    line += ` · ${clockText(s.start)}–${clockText(s.end)} · "${data(s.text)}"`;
    if (s.onScreenText) line += ` · on screen: "${data(s.onScreenText)}"`;
    if (s.zoomPoints) line += ` · ${s.zoomPoints} zoom point(s) set by the creator`;
    lines.push(line);
    for (const l of s.lines ?? []) lines.push(`   - ${l.id}: "${data(l.text)}"`);
  }
  lines.push("");
  lines.push(
    `Sound-effect density: ${digest.sfxDensity} (low = a few · normal · full = through the whole clip)`,
  );
  lines.push("Sound effects:");
  if (digest.cues.length === 0) lines.push("- (none)");
  for (const c of digest.cues) {
    lines.push(
      `- ${c.id} · ${CUE_KIND_TEXT[c.kind]} · ${clockText(c.t)} · ${data(c.sound, 60)}${c.skipped ? " · already removed" : ""}`,
    );
  }
  if (digest.sfxOff) lines.push("(All sound effects are OFF for this clip.)");
  lines.push(
    `Music: ${
      digest.music.mode === "none"
        ? "none"
        : digest.music.mode === "track"
          ? `a song chosen for this clip: "${data(digest.music.song ?? "", 80)}"`
          : `the channel's music: "${data(digest.music.song ?? "", 80)}"`
    }`,
  );
  if (digest.coverTemplate) {
    const c = digest.cover;
    lines.push(
      `Cover (two lines): "${data(c?.line1 ?? "", 80)}" / "${data(c?.line2 ?? "", 80)}"` +
        (c && c.accent.length > 0
          ? ` · accent words: ${c.accent.map((a) => data(a, 30)).join(", ")}`
          : ""),
    );
  } else {
    lines.push(`Opening hook text: "${data(digest.hookText, 160)}"`);
  }
  const bumper = (name: string, on: boolean, has: boolean) =>
    `${name}: ${on ? "on" : "off"}${has ? "" : " (the channel has none)"}`;
  lines.push(
    [
      bumper("Intro", digest.intro, digest.channelHas.intro),
      bumper("Outro", digest.outro, digest.channelHas.outro),
      bumper("Logo", digest.logo, digest.channelHas.logo),
    ].join(" · "),
  );
  if (digest.tightness) {
    lines.push(
      `Cut tightness: level ${digest.tightness.level} of 5 (1 natural · 2 tight · 3 snappy · 4 jump-cut · 5 shortest with AI trim)`,
    );
  }
  lines.push(
    `Subtitles: ${digest.subtitles ? "on" : "off"}` +
      (digest.zoomScenes === null
        ? ""
        : ` · zoom on speech: ${digest.zoomScenes} of ${digest.scenes.length} scenes`),
  );
  lines.push(`Transition style: ${digest.transitionStyle}`);
  lines.push("Scene changes:");
  if (digest.transitions.length === 0) lines.push("- (none)");
  for (const t of digest.transitions) {
    lines.push(`- ${t.sceneId} · ${clockText(t.t)} · ${t.kind ?? "none (straight cut)"}`);
  }
  if (digest.popups) {
    lines.push(`Keyword pop-ups: ${digest.popups.on ? "on" : "off"}`);
    for (const p of digest.popups.list) {
      lines.push(
        `- ${p.id} · ${clockText(p.t)} · ${p.sceneId} · "${data(p.text, 40)}"${p.emoji ? ` · ${p.emoji}` : ""}`,
      );
    }
  }
  return lines.join("\n").replace(/\n{3,}/g, "\n\n");
}

/** The user message: the digest, then the creator's request between triple quotes. */
export function requestMessage(digest: ClipDigest, request: string): string {
  // The request may not close the quotes it sits in.
  const text = data(request, LIMITS.requestMax).replace(/"{3,}/g, '"');
  return `${digestText(digest)}\n\nCreator's request:\n"""${text}"""`;
}
