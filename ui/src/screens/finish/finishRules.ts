// The finish step's own rules, kept apart from its screen so they can be checked without a page:
// which clip and ratio the step shows, where a section sits, the spoken lines a voice effect can
// go on and how an effect is matched, chosen and auditioned, what the voice-effect AI may suggest,
// and the b-roll summary shown before a render starts.
import { buildSystemPrompt, promptVersionStamp } from "../../lib/ai/prompt";
import { type JsonTaskOptions, runJsonTask } from "../../lib/ai/runner";
import { sanitizePromptText } from "../../lib/ai/sanitize";
import { schema } from "../../lib/ai/schema";
import type { BrollEntry } from "../../lib/broll/layers";
import type { CutRange } from "../../lib/cut/types";
import { boardScenes, boardTimings } from "../../lib/edl/voiceover";
import { type ClipVoiceFx, VOICE_EFFECTS, type VoiceEffect, voicePhrases } from "../../lib/popups";
import type { Clip, Ratio } from "../../lib/project/types";
import { thEdit } from "../../i18n/thEdit";
import { thFinish as T } from "../../i18n/thFinish";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

// ---------------------------------------------------------------------------------------------
// Clip, ratio and sections

/** Whether a clip has something to finish: a storyboard or a voice-over. */
export const hasEdit = (clip: Clip): boolean => !!clip.board || !!clip.voiceover;

/** The asked clip, else the first with a storyboard or voice-over, else the first. */
export function pickClip(clips: readonly Clip[], wanted: string | null): Clip | undefined {
  return clips.find((c) => c.id === wanted) ?? clips.find(hasEdit) ?? clips[0];
}

/** The ratio shown: the chosen one while the clip still has it, else its first, else the brief's. */
export function shownRatio(
  chosen: Ratio | null,
  clipRatios: readonly Ratio[],
  briefRatio: Ratio,
): Ratio {
  if (chosen && clipRatios.includes(chosen)) return chosen;
  return clipRatios[0] ?? briefRatio;
}

/** The ratios one render run makes: the clip's, or the shown one when it lists none. */
export const renderRatios = (clipRatios: readonly Ratio[], shown: Ratio): Ratio[] =>
  clipRatios.length > 0 ? [...clipRatios] : [shown];

export const SECTION_ANCHORS = {
  cover: "finish-cover",
  color: "finish-color",
  bumpers: "finish-bumpers",
  music: "finish-music",
  sfx: "finish-sfx",
  voiceFx: "finish-voicefx",
  keywords: "finish-keywords",
  transitions: "finish-transitions",
  freeze: "finish-freeze",
  look: "finish-look",
} as const;

export type FinishSection = keyof typeof SECTION_ANCHORS;

/** The element id a `section` query points at; null when it names no section. */
export function sectionAnchor(query: string | null): string | null {
  if (!query || !Object.hasOwn(SECTION_ANCHORS, query)) return null;
  return SECTION_ANCHORS[query as FinishSection];
}

/** Where the scroller goes so the section's top sits 12 px below its own top. */
export const sectionScrollTop = (scrollTop: number, sectionTop: number, scrollerTop: number) =>
  Math.max(0, scrollTop + sectionTop - scrollerTop - 12);

// ---------------------------------------------------------------------------------------------
// Spoken lines

export interface LineWord {
  text: string;
  source: string;
  start: number;
  end: number;
  outStart: number;
  outEnd: number;
}

export interface SpokenLine {
  key: string;
  sceneId: string;
  text: string;
  /** Output times. */
  start: number;
  end: number;
  words?: LineWord[];
  /** The voice file of a voice-over scene. */
  file?: string;
}

export interface LinePlan {
  sceneId: string;
  outStart: number;
  ranges: readonly CutRange[];
}

type TimedWords = Readonly<
  Record<string, readonly { text: string; start: number; end: number; type?: string }[] | undefined>
>;

/** The words heard in a plan, in playing order, with their output times. */
function heardWords(plan: LinePlan, words: TimedWords): LineWord[] {
  const out: LineWord[] = [];
  let at = plan.outStart;
  for (const r of plan.ranges) {
    for (const w of words[r.source] ?? []) {
      if ((w.type && w.type !== "word") || w.start < r.start || w.end > r.end) continue;
      out.push({
        text: w.text,
        source: r.source,
        start: w.start,
        end: w.end,
        outStart: r3(at + w.start - r.start),
        outEnd: r3(at + w.end - r.start),
      });
    }
    at += r.end - r.start;
  }
  return out;
}

/**
 * The lines of a talking-head board: heard words joined into phrases (the grouping the render's
 * voice plan uses), each with its words and output times.
 */
export function talkingHeadLines(plans: readonly LinePlan[], words: TimedWords): SpokenLine[] {
  const phrases = voicePhrases(
    plans.map((p) => ({ sceneId: p.sceneId, outStart: p.outStart, outEnd: 0, ranges: p.ranges })),
    words,
  );
  const heard = new Map(plans.map((p) => [p.sceneId, heardWords(p, words)]));
  const out: SpokenLine[] = [];
  for (const phrase of phrases) {
    const mine = (heard.get(phrase.sceneId) ?? []).filter(
      (w) => w.source === phrase.source && w.start >= phrase.start && w.end <= phrase.end,
    );
    if (mine.length === 0) continue;
    out.push({
      key: phrase.key,
      sceneId: phrase.sceneId,
      text: phrase.text,
      start: mine[0]!.outStart,
      end: mine[mine.length - 1]!.outEnd,
      words: mine,
    });
  }
  return out;
}

/** One line per voiced scene of a voice-over; creator-spoken scenes and empty ones are left out. */
export function voiceoverLines(board: NonNullable<Clip["voiceover"]>): {
  lines: SpokenLine[];
  missing: number;
} {
  const timings = new Map(boardTimings(board).map((t) => [t.sceneId, t]));
  const lines: SpokenLine[] = [];
  let missing = 0;
  for (const scene of boardScenes(board)) {
    if (scene.selfVoice || !scene.text.trim()) continue;
    if (!scene.voice?.path) {
      missing += 1;
      continue;
    }
    const t = timings.get(scene.id);
    const start = t?.voiceAt ?? 0;
    lines.push({
      key: scene.id,
      sceneId: scene.id,
      text: scene.text,
      start,
      end: r3(start + (t?.voiceSec ?? 0)),
      file: scene.voice.path,
    });
  }
  return { lines, missing };
}

// ---------------------------------------------------------------------------------------------
// Voice effects on lines

const spanOf = (words: readonly LineWord[]) => ({
  source: words[0]!.source,
  start: words[0]!.start,
  end: words[words.length - 1]!.end,
});

/** The clip's effect on a line: a whole-line one without words; else one overlapping its words. */
export function lineEffect(
  entries: readonly ClipVoiceFx[],
  line: SpokenLine,
): ClipVoiceFx | undefined {
  if (!line.words?.length) return entries.find((e) => e.sceneId === line.sceneId && !e.span);
  const range = spanOf(line.words);
  return entries.find(
    (e) =>
      e.sceneId === line.sceneId &&
      !!e.span &&
      e.span.source === range.source &&
      e.span.start < range.end &&
      range.start < e.span.end,
  );
}

/** Indexes of the line's words an effect covers. */
export function effectWords(effect: ClipVoiceFx | undefined, line: SpokenLine): number[] {
  if (!effect?.span || !line.words) return [];
  const { start, end } = effect.span;
  return line.words.flatMap((w, i) => (w.start < end && start < w.end ? [i] : []));
}

/** A word selection: first and last index, in order. */
export interface WordPick {
  from: number;
  to: number;
}

/** A press on a word: a new one-word pick, or after a one-word pick, the run up to this word. */
export function pressWord(pick: WordPick | null, index: number): WordPick {
  if (pick && pick.from === pick.to && pick.from !== index) {
    return { from: Math.min(pick.from, index), to: Math.max(pick.from, index) };
  }
  return { from: index, to: index };
}

const newFxId = (now: number, random: () => number) =>
  `vfx-${now.toString(36)}-${Array.from({ length: 4 }, () => Math.floor(random() * 36).toString(36)).join("")}`;

/**
 * The clip's effects with `effect` put on a line, replacing whatever matched it: over the picked
 * words, else the current effect's words, else the whole line.
 */
export function setLineEffect(
  entries: readonly ClipVoiceFx[],
  line: SpokenLine,
  effect: VoiceEffect,
  pick: WordPick | null,
  extra: { ai?: boolean; now?: number; random?: () => number } = {},
): ClipVoiceFx[] {
  const current = lineEffect(entries, line);
  const rest = entries.filter((e) => e !== current);
  const entry: ClipVoiceFx = {
    id: newFxId(extra.now ?? Date.now(), extra.random ?? Math.random),
    sceneId: line.sceneId,
    effect,
  };
  if (line.words?.length) {
    const covered = effectWords(current, line);
    const chosen = pick
      ? line.words.slice(pick.from, pick.to + 1)
      : covered.length > 0
        ? line.words.slice(covered[0]!, covered[covered.length - 1]! + 1)
        : line.words;
    entry.span = spanOf(chosen);
    entry.text = chosen.map((w) => w.text).join("");
  } else {
    entry.text = line.text;
  }
  if (extra.ai) entry.ai = true;
  return [...rest, entry];
}

/** The clip's effects without the one on this line. */
export function clearLineEffect(entries: readonly ClipVoiceFx[], line: SpokenLine): ClipVoiceFx[] {
  const current = lineEffect(entries, line);
  return current ? entries.filter((e) => e !== current) : [...entries];
}

/** After a word pick, the line's effect (if any) moved onto the picked words. */
export function respanLineEffect(
  entries: readonly ClipVoiceFx[],
  line: SpokenLine,
  pick: WordPick,
): ClipVoiceFx[] {
  const current = lineEffect(entries, line);
  if (!current || !line.words?.length) return [...entries];
  const chosen = line.words.slice(pick.from, pick.to + 1);
  if (chosen.length === 0) return [...entries];
  return entries.map((e) =>
    e === current ? { ...e, span: spanOf(chosen), text: chosen.map((w) => w.text).join("") } : e,
  );
}

/** The `voiceFx` value to store: nothing once the list is empty. */
export const storedVoiceFx = (entries: readonly ClipVoiceFx[]): ClipVoiceFx[] | undefined =>
  entries.length > 0 ? [...entries] : undefined;

/** The part of a line an effect covers, "(“…”)", when it is not the whole line. */
export function partText(effect: ClipVoiceFx | undefined, line: SpokenLine): string | null {
  if (!effect?.span || !line.words?.length) return null;
  const covered = effectWords(effect, line);
  if (covered.length === 0 || covered.length === line.words.length) return null;
  return `(“${covered.map((i) => line.words![i]!.text).join("")}”)`;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/**
 * The excerpt an audition plays, in the file's own time: from 0.05 s before the first chosen
 * word, the words' length + 0.15 s, within 0.4 to 3 s; a line without words from 0, its length
 * within the same bounds.
 */
export function listenExcerpt(
  line: SpokenLine,
  pick: WordPick | null,
): { start: number; duration: number } {
  if (!line.words?.length) return { start: 0, duration: r3(clamp(line.end - line.start, 0.4, 3)) };
  const chosen = pick ? line.words.slice(pick.from, pick.to + 1) : line.words;
  const first = chosen[0] ?? line.words[0]!;
  const last = chosen[chosen.length - 1] ?? first;
  return {
    start: r3(Math.max(0, first.start - 0.05)),
    duration: r3(clamp(last.end - first.start + 0.15, 0.4, 3)),
  };
}

/** The file a line is heard from: a voice-over scene's file, or its source's (under the folder). */
export function lineFile(
  line: SpokenLine,
  sourcePath: (source: string) => string | undefined,
  projectDir: string | null,
): string | null {
  if (line.file) return line.file;
  const source = line.words?.[0]?.source;
  const path = source ? sourcePath(source) : undefined;
  if (!path) return null;
  if (/^([a-zA-Z]:[\\/]|[\\/])/.test(path) || !projectDir) return path;
  const sep = projectDir.includes("\\") && !projectDir.includes("/") ? "\\" : "/";
  return projectDir.endsWith(sep) ? projectDir + path : projectDir + sep + path;
}

/** "<label> N ช่วง" for each effect in use, joined by " · ". */
export function effectsBadge(entries: readonly ClipVoiceFx[]): string {
  const counts = new Map<VoiceEffect, number>();
  for (const e of entries) counts.set(e.effect, (counts.get(e.effect) ?? 0) + 1);
  return [...counts]
    .map(([effect, n]) => thEdit.popups.voiceFxCount(thEdit.popups.voiceFx[effect].label, n))
    .join(" · ");
}

// ---------------------------------------------------------------------------------------------
// The voice-effect AI task

export const VOICE_FX_TASK = { id: "voice-fx", version: 1 } as const;
export const VOICE_FX_MAX_LINES = 120;
const VOICE_FX_KEEP = 3;

export const VOICE_FX_INSTRUCTIONS = [
  "Pick voice effects for a few spoken lines of a short vertical Thai video. An effect changes how one line sounds.",
  "- Only where it is clearly useful or funny: inner thought → echo; reading a chat or quoting a phone call → phone; an announcement, a shouting boss or teacher, radio → megaphone; a big hall or a stage → hall; a secret → whisper; a child or a cute character → chipmunk; a villain or a dramatic voice → deep; a machine or AI → robot; dizzy, drowning, muffled → underwater.",
  "- At most 3 lines, usually 0 or 1.",
  "- Never on the hook line unless it is itself a quote or a thought. Never on normal explaining.",
  "- Never on serious, sad or sensitive content (health, money loss, apology, safety). Comic voices only in light clips.",
  "- Use only the listed effect ids. Write the reason in short natural Thai.",
].join("\n");

export const VOICE_FX_SCHEMA_LINE =
  '{ "suggestions": [ { "line": string (line id), "effect": one of the effect ids, "reason": string (≤ 60 chars, Thai) } ] }\n0–3 entries. An empty list is the usual, correct answer.';

export const voiceFxChecker = schema.object({
  suggestions: schema.list(
    schema.object({
      line: schema.string({ min: 1, max: 80 }),
      effect: schema.string({ min: 1, max: 20 }),
      reason: schema.optional(schema.string({ max: 80, fit: true })),
    }),
    { max: 20 },
  ),
});

/** The lines sent to the model, with their ids "L1", "L2", … and their scene's beat. */
export function voiceFxLines(
  lines: readonly SpokenLine[],
  beatOf: (sceneId: string) => string,
): { id: string; line: SpokenLine; beat: string }[] {
  return lines
    .slice(0, VOICE_FX_MAX_LINES)
    .map((line, i) => ({ id: `L${i + 1}`, line, beat: beatOf(line.sceneId) }));
}

export function voiceFxSystem(context: string): string {
  return buildSystemPrompt({
    taskId: VOICE_FX_TASK.id,
    instructions: VOICE_FX_INSTRUCTIONS,
    context,
    schema: VOICE_FX_SCHEMA_LINE,
  });
}

export function voiceFxUserMessage(sent: ReturnType<typeof voiceFxLines>): string {
  return [
    "Effect ids:",
    ...VOICE_EFFECTS.map((id) => {
      const t = thEdit.popups.voiceFx[id];
      return `- ${id}: ${t.label} — ${t.hint}`;
    }),
    "",
    "Spoken lines in order (id · beat · text):",
    ...sent.map(
      (s) =>
        `- ${s.id} · ${sanitizePromptText(s.beat, 40)} · ${sanitizePromptText(s.line.text.replace(/\s+/g, " ").trim(), 200)}`,
    ),
  ].join("\n");
}

export interface FxSuggestion {
  line: SpokenLine;
  effect: VoiceEffect;
  reason: string;
}

/**
 * What is kept of the model's suggestions: lines it was sent and effects it knows (any case), the
 * first per line, in line order, at most three; a missing reason reads the effect's hint.
 */
export function keepSuggestions(
  sent: ReturnType<typeof voiceFxLines>,
  raw: readonly { line: string; effect: string; reason?: string | undefined }[],
): FxSuggestion[] {
  const order = new Map(sent.map((s, i) => [s.id, i]));
  const chosen = new Map<number, FxSuggestion>();
  for (const s of raw) {
    const at = order.get(s.line.trim());
    const effect = s.effect.trim().toLowerCase() as VoiceEffect;
    if (at === undefined || !VOICE_EFFECTS.includes(effect) || chosen.has(at)) continue;
    const reason = s.reason?.trim() || thEdit.popups.voiceFx[effect].hint;
    chosen.set(at, { line: sent[at]!.line, effect, reason });
  }
  return [...chosen.entries()]
    .sort((a, b) => a[0] - b[0])
    .slice(0, VOICE_FX_KEEP)
    .map(([, s]) => s);
}

/**
 * Asks the model which lines should get an effect: the first 120 lines with their beats go out,
 * and what comes back is filtered to what can be applied.
 */
export async function suggestVoiceFx(
  lines: readonly SpokenLine[],
  beatOf: (sceneId: string) => string,
  context: string,
  options: Pick<JsonTaskOptions, "llm" | "signal"> = {},
): Promise<FxSuggestion[]> {
  const sent = voiceFxLines(lines, beatOf);
  const result = await runJsonTask(
    {
      system: voiceFxSystem(context),
      messages: [{ role: "user", content: voiceFxUserMessage(sent) }],
      maxTokens: 500,
      role: "fast",
      json: true,
    },
    voiceFxChecker,
    promptVersionStamp(VOICE_FX_TASK),
    options,
  );
  return keepSuggestions(sent, result.value.suggestions);
}

// ---------------------------------------------------------------------------------------------
// The check before a render

export interface MatteSlot {
  entry: BrollEntry;
  at: number;
  seconds: number;
}

export interface PreRenderSummary {
  headline: string | null;
  ready: BrollEntry[];
  missing: BrollEntry[];
  matte: MatteSlot[];
  matteLine: string | null;
}

/** Seconds of a slot inside the one cut range it starts in (output times). */
function insideOneRange(start: number, duration: number, ranges: readonly CutRange[]): number {
  let at = 0;
  for (const r of ranges) {
    const len = r.end - r.start;
    if (start >= at - 0.002 && start < at + len)
      return Math.min(start + duration, at + len) - start;
    at += len;
  }
  return 0;
}

export function preRenderSummary(
  entries: readonly BrollEntry[],
  plans: readonly LinePlan[],
): PreRenderSummary {
  const slots = entries.filter((e) => !e.skip);
  const ready = slots.filter((e) => !!e.asset);
  const missing = slots.filter((e) => !e.asset);
  const ranges = plans.flatMap((p) => p.ranges);
  const placed = ready.flatMap((entry) => {
    const plan = plans.find((p) => p.sceneId === entry.sceneId);
    if (!plan) return [];
    const at = plan.outStart + entry.offsetSec;
    const seconds = insideOneRange(at, entry.durationSec, ranges);
    return seconds >= 0.8 ? [{ entry, at, seconds }] : [];
  });
  const matte = placed.filter((s) => s.entry.matte);
  const could = placed.filter((s) => !s.entry.matte && s.entry.asset?.kind !== "own");
  const n = slots.length;
  const r = ready.length;
  const headline =
    n === 0
      ? null
      : missing.length === 0
        ? T.brollReady(r, n)
        : T.brollMissing(missing.length, r, n);
  let matteLine: string | null = null;
  if (matte.length > 0) {
    const total = matte.reduce((s, m) => s + m.seconds, 0);
    const frames = total * 30;
    matteLine = T.matteLine(
      matte.length,
      total.toFixed(1),
      Math.ceil(frames / 20 + 0.4),
      Math.ceil(frames / 6),
    );
  } else if (could.length > 0) {
    matteLine = T.matteOff(could.length);
  }
  return { headline, ready, missing, matte, matteLine };
}

/** "m:ss" of a time in seconds. */
export const clockText = (seconds: number): string => {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
};
