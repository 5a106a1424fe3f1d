// Voice-over steps: a script cut into narration lines with a stock search each (`voiceover`),
// searches and visuals for lines that are fixed already (`voiceover-annotate`), and a light
// polish of a voice-over script for an AI narrator (`voiceover-polish`). The script's own words
// stay: the checks send back lines that drop or add too much of a beat.
import { pageError } from "../../bridge";
import { thAi } from "../../i18n/thAi";
import type { JsonTaskMeta } from "../ai/runner";
import { sanitizePromptList, sanitizePromptText } from "../ai/sanitize";
import { schema, type Infer, type RefineProblem } from "../ai/schema";
import type { Beat, ScriptLine } from "../project/types";
import { CLOSING_MARK, OPENING_MARK, graphemes, hasThai, rawTokens, textLength } from "../thai";
import { bannedProblem, runStep, type StepOptions } from "./common";

export const VOICEOVER_TASK = { id: "voiceover", version: 1 } as const;
export const VOICEOVER_ANNOTATE_TASK = { id: "voiceover-annotate", version: 1 } as const;
export const VOICEOVER_POLISH_TASK = { id: "voiceover-polish", version: 1 } as const;

/** Longest narration line, in visible characters. */
export const MAX_LINE_CHARS = 120;

export interface VoiceoverBeat {
  beatId: string;
  label: string;
  kind: string;
  text: string;
  onScreenText?: string;
  picture?: string;
}

const ON_SCREEN_NOTE = /ขึ้นจอ\s*:\s*["“]([^"”]+)["”]/u;
const BROLL_TAG = /^B-roll\s*:\s*(.+)$/iu;

/** The narration beats of a script: beat, text, on-screen text and picture idea per row. */
export function voiceoverBeats(
  beats: readonly Beat[],
  script: readonly ScriptLine[],
): VoiceoverBeat[] {
  const byId = new Map(script.map((line) => [line.beatId, line]));
  return beats.flatMap((beat) => {
    const line = byId.get(beat.id);
    const text = line?.text.trim() ?? "";
    if (text === "") return [];
    const notes = [line?.meta, line?.metaTag?.text].filter(
      (v): v is string => typeof v === "string",
    );
    const onScreen = notes.map((note) => ON_SCREEN_NOTE.exec(note)?.[1]).find(Boolean);
    const picture = notes.map((note) => BROLL_TAG.exec(note)?.[1]).find(Boolean);
    return [
      {
        beatId: beat.id,
        label: beat.label,
        kind: beat.kind,
        text,
        ...(onScreen ? { onScreenText: onScreen } : {}),
        ...(picture ? { picture: picture.trim() } : {}),
      },
    ];
  });
}

const squashed = (text: string): string => text.replace(/\s+/g, "");
const charCount = (text: string): number => Array.from(squashed(text)).length;

// ---------------------------------------------------------------------------------------------
// voiceover

export interface VoiceoverRequest {
  context: string;
  beats: readonly VoiceoverBeat[];
  title: string;
  topic: string;
  visualSources?: readonly string[];
  bannedTerms?: readonly string[];
}

// A type rather than an interface: the clip's voice-over board stores its scenes as open records.
export type VoiceoverScene = {
  id: string;
  beat: string;
  kind: string;
  text: string;
  query: string;
  highlights: string[];
  onScreenText?: string;
  visualHint?: string;
};

export const VOICEOVER_INSTRUCTIONS = [
  "Cut the script into narration lines for an AI voice. Keep the script's words exactly: only cut them into lines of about 2–6 s (≈ 25–120 Thai characters).",
  "- Every beat gets at least one line; lines follow the beat order; beatId copies the beat's id.",
  "- query: an English stock-footage search of 2–5 concrete words for the line's picture; vary them between lines.",
  "- visual: stock unless another listed source fits better — card for numbers, lists, steps, comparisons and headlines; screen only for clicking through a website.",
  "- highlights: 0–2 words of the line to pop in captions, exactly as written.",
  "- onScreenText: the beat's headline, on its first line only (≤ 24 characters).",
].join("\n");

export function voiceoverUserMessage(request: VoiceoverRequest): string {
  const sources =
    request.visualSources && request.visualSources.length > 0 ? request.visualSources : ["stock"];
  const banned = sanitizePromptList(request.bannedTerms ?? [], 40, 40);
  return [
    `Title: ${sanitizePromptText(request.title, 120) || "(untitled)"}`,
    `Topic: ${sanitizePromptText(request.topic, 300) || "(not set)"}`,
    `Visual sources: ${sources.join(", ")}`,
    ...(banned.length > 0 ? [`Banned words: ${banned.join(", ")}`] : []),
    "Beats (id · label · kind · text):",
    ...request.beats.map(
      (beat) =>
        `- "${beat.beatId}" · ${sanitizePromptText(beat.label, 40)} · ${beat.kind} · ${sanitizePromptText(beat.text, 3000)}${beat.onScreenText ? ` · on screen: ${sanitizePromptText(beat.onScreenText, 60)}` : ""}${beat.picture ? ` · picture idea: ${sanitizePromptText(beat.picture, 120)}` : ""}`,
    ),
  ].join("\n");
}

const voiceoverShape = schema.object({
  lines: schema.list(
    schema.object({
      beatId: schema.string({ min: 1 }),
      text: schema.string({ min: 1, max: 400 }),
      query: schema.string({ min: 2, max: 80, fit: true }),
      visual: schema.string({ min: 1 }),
      highlights: schema.optional(schema.list(schema.string())),
      onScreenText: schema.optional(schema.string({ max: 60, fit: true })),
    }),
    { min: 1, max: 120 },
  ),
});

type VoiceoverAnswer = Infer<typeof voiceoverShape>;

export function voiceoverSchema(
  beats: readonly VoiceoverBeat[],
  sources: readonly string[],
  banned: readonly string[],
) {
  const order = new Map(beats.map((beat, i) => [beat.beatId, i]));
  return schema.refine(voiceoverShape, (answer: VoiceoverAnswer) => {
    const problems: RefineProblem[] = [];
    let last = -1;
    answer.lines.forEach((line, i) => {
      const at = `.lines[${i}]`;
      const index = order.get(line.beatId);
      if (index === undefined)
        problems.push({ at: `${at}.beatId`, problem: `unknown beat "${line.beatId}"` });
      else if (index < last) problems.push({ at, problem: "lines must follow the beat order" });
      else last = index;
      if (hasThai(line.query))
        problems.push({ at: `${at}.query`, problem: "write the stock search in English" });
      if (!sources.includes(line.visual)) {
        problems.push({ at: `${at}.visual`, problem: `use one of ${sources.join(", ")}` });
      }
      problems.push(...bannedProblem(`${line.text} ${line.onScreenText ?? ""}`, banned, at));
    });
    for (const beat of beats) {
      const lines = answer.lines.filter((line) => line.beatId === beat.beatId);
      if (lines.length === 0) {
        problems.push({
          at: ".lines",
          problem: `beat "${beat.beatId}" has no line — split its whole text`,
        });
        continue;
      }
      const got = charCount(lines.map((line) => line.text).join(""));
      const want = charCount(beat.text);
      if (got < 0.7 * want || got > 1.3 * want) {
        problems.push({
          at: ".lines",
          problem: `beat "${beat.beatId}" must keep the script's words (got ${got} of ${want} characters)`,
        });
      }
    }
    return problems;
  });
}

/** Words that close a spoken Thai sentence: a piece may end after one with no blank written. */
const SENTENCE_WORDS: ReadonlySet<string> = new Set([
  "ครับ",
  "คับ",
  "ครับผม",
  "ค่ะ",
  "คะ",
  "ค่า",
  "นะ",
  "นะคะ",
  "นะครับ",
  "น้า",
  "จ้ะ",
  "จ้า",
  "ฮะ",
  "เนอะ",
]);
const STOPS = /^[.!?。…]+$/;
/** Latin words written with a full stop that ends no sentence ("Dr. Smith", "vs."). */
const LATIN_ABBREVIATIONS: ReadonlySet<string> = new Set([
  "mr",
  "mrs",
  "ms",
  "dr",
  "st",
  "vs",
  "etc",
  "no",
  "approx",
  "ca",
]);

/**
 * Where a narration line that is too long may end: the first sentence end once the piece has half
 * the limit, else the last blank beyond 40 % of it, else the last word edge, and only when no word
 * lies over the limit whole, the last character that fits. No piece begins with a closing mark or
 * ๆ, nor ends with an opening mark; a full stop in a number or an abbreviation ends no sentence.
 */
function lineCut(text: string, limit: number): number {
  const tokens = rawTokens(text);
  let sentence = -1;
  let blank = -1;
  let word = -1;
  for (let j = 1; j < tokens.length; j++) {
    const t = tokens[j]!;
    if (t.kind === "space") continue;
    const spaced = tokens[j - 1]!.kind === "space";
    const beforeAt = spaced ? j - 2 : j - 1;
    const before = tokens[beforeAt];
    if (!before) continue;
    const at = spaced ? tokens[j - 1]!.index : t.index;
    const visible = textLength(text.slice(0, at));
    if (visible > limit) break;
    if (visible === 0 || CLOSING_MARK.test(t.text) || OPENING_MARK.test(before.text)) continue;
    const ends =
      (before.kind === "punct" &&
        STOPS.test(before.text) &&
        !(
          before.text === "." &&
          LATIN_ABBREVIATIONS.has(tokens[beforeAt - 1]?.text.toLowerCase() ?? "")
        )) ||
      (before.kind === "thai" && SENTENCE_WORDS.has(before.text));
    if (sentence < 0 && ends && visible >= limit / 2) sentence = at;
    if (spaced && visible > 0.4 * limit) blank = at;
    word = at;
  }
  if (sentence >= 0) return sentence;
  if (blank >= 0) return blank;
  if (word >= 0) return word;
  // One word longer than the limit: cut it at the last whole character that fits.
  const chars = graphemes(text);
  let visible = 0;
  let at = 0;
  for (const ch of chars) {
    visible += textLength(ch);
    if (visible > limit) break;
    at += ch.length;
  }
  // A character longer than the limit on its own (a letter under many marks, a tag flag) is a
  // piece by itself: every piece holds something, so the rest always shrinks.
  return at === 0 ? chars[0]!.length : at;
}

/** A narration line cut into pieces of at most `limit` visible characters. */
export function splitLongLine(text: string, limit = MAX_LINE_CHARS): string[] {
  const pieces: string[] = [];
  let rest = text.trim();
  while (textLength(rest) > limit) {
    const cut = lineCut(rest, limit);
    pieces.push(rest.slice(0, cut).trim());
    rest = rest.slice(cut).trim();
  }
  if (rest !== "") pieces.push(rest);
  return pieces;
}

/** The voice-over lines step as it is sent (the storyboard's cost line prices it too). */
export function splitVoiceoverStep(request: VoiceoverRequest) {
  const beats = request.beats.filter((beat) => beat.text.trim() !== "");
  if (beats.length === 0) throw pageError("invalid_request", thAi.voiceover.noScript);
  const sources =
    request.visualSources && request.visualSources.length > 0 ? request.visualSources : ["stock"];
  return {
    beats,
    step: {
      task: VOICEOVER_TASK,
      instructions: VOICEOVER_INSTRUCTIONS,
      context: request.context,
      user: voiceoverUserMessage({ ...request, beats }),
      checker: voiceoverSchema(beats, sources, request.bannedTerms ?? []),
      maxTokens: 6000,
    },
  };
}

export async function splitVoiceover(
  request: VoiceoverRequest,
  options: StepOptions = {},
): Promise<{ scenes: VoiceoverScene[]; warnings: string[]; usage: JsonTaskMeta }> {
  const { beats, step } = splitVoiceoverStep(request);
  const result = await runStep(step, options);
  const byId = new Map(beats.map((beat) => [beat.beatId, beat]));
  const scenes: VoiceoverScene[] = [];
  let extra = 0;
  for (const line of result.value.lines) {
    const beat = byId.get(line.beatId)!;
    const pieces = splitLongLine(line.text);
    extra += pieces.length - 1;
    pieces.forEach((piece, index) => {
      const compact = squashed(piece);
      const highlights = (line.highlights ?? [])
        .filter((word) => word.trim() !== "" && compact.includes(squashed(word)))
        .slice(0, 2);
      scenes.push({
        id: `l${scenes.length + 1}`,
        beat: beat.label,
        kind: beat.kind,
        text: piece,
        query: line.query,
        highlights,
        ...(index === 0 && line.onScreenText ? { onScreenText: line.onScreenText } : {}),
        ...(line.visual !== "stock" ? { visualHint: line.visual } : {}),
      });
    });
  }
  return {
    scenes,
    warnings: extra > 0 ? [thAi.voiceover.splitMore(extra)] : [],
    usage: result.meta,
  };
}

// ---------------------------------------------------------------------------------------------
// voiceover-annotate

export interface AnnotatedLine {
  query: string;
  visual: string;
  highlights: string[];
}

export interface AnnotateRequest {
  context: string;
  lines: readonly string[];
  visualSources?: readonly string[];
}

/** The annotation step as it is sent (the cost line of the paste panel prices it too). */
export function annotateVoiceoverStep(request: AnnotateRequest) {
  const sources =
    request.visualSources && request.visualSources.length > 0 ? request.visualSources : ["stock"];
  const n = request.lines.length;
  const checker = schema.refine(
    schema.object({
      lines: schema.list(
        schema.object({
          line: schema.number({ int: true }),
          query: schema.string({ min: 2, max: 80, fit: true }),
          visual: schema.string({ min: 1 }),
          highlights: schema.optional(schema.list(schema.string())),
        }),
      ),
    }),
    (answer) => {
      const problems: RefineProblem[] = [];
      if (answer.lines.length !== n) {
        problems.push({
          at: ".lines",
          problem: `expected exactly ${n} items, one per line, got ${answer.lines.length}`,
        });
      }
      answer.lines.forEach((line, i) => {
        if (line.line !== i + 1)
          problems.push({ at: `.lines[${i}].line`, problem: `expected ${i + 1}` });
        if (hasThai(line.query)) {
          problems.push({ at: `.lines[${i}].query`, problem: "write the stock search in English" });
        }
        if (!sources.includes(line.visual)) {
          problems.push({ at: `.lines[${i}].visual`, problem: `use one of ${sources.join(", ")}` });
        }
      });
      return problems;
    },
  );
  return {
    task: VOICEOVER_ANNOTATE_TASK,
    instructions: [
      "For each numbered narration line, give the picture it needs.",
      "- line: the line's number. query: an English stock search of 2–5 concrete words.",
      "- visual: one of the visual sources listed (stock unless another fits better).",
      "- highlights: 0–2 words of the line to pop in captions, exactly as written.",
    ].join("\n"),
    context: request.context,
    user: [
      `Visual sources: ${sources.join(", ")}`,
      "Lines:",
      ...request.lines.map((line, i) => `${i + 1}. ${sanitizePromptText(line, 500)}`),
    ].join("\n"),
    checker,
    maxTokens: 300 + 60 * n,
  };
}

export async function annotateVoiceoverLines(
  request: AnnotateRequest,
  options: StepOptions = {},
): Promise<{ lines: AnnotatedLine[]; usage: JsonTaskMeta }> {
  const result = await runStep(annotateVoiceoverStep(request), options);
  return {
    lines: result.value.lines.map((entry, i) => {
      const text = squashed(request.lines[i] ?? "");
      return {
        query: entry.query,
        visual: entry.visual,
        highlights: (entry.highlights ?? [])
          .filter((word) => word.trim() !== "" && text.includes(squashed(word)))
          .slice(0, 2),
      };
    }),
    usage: result.meta,
  };
}

// ---------------------------------------------------------------------------------------------
// voiceover-polish

export async function polishVoiceover(
  request: { context: string; text: string; bannedTerms?: readonly string[] },
  options: StepOptions = {},
): Promise<{ text: string; usage: JsonTaskMeta }> {
  const want = charCount(request.text);
  const checker = schema.refine(schema.object({ text: schema.string({ min: 1 }) }), (answer) => {
    const problems: RefineProblem[] = [];
    const got = charCount(answer.text);
    if (got < 0.7 * want || got > 1.3 * want) {
      problems.push({
        at: ".text",
        problem: `keep the length close to the original (${want} characters, got ${got})`,
      });
    }
    problems.push(...bannedProblem(answer.text, request.bannedTerms ?? [], ".text"));
    return problems;
  });
  const result = await runStep(
    {
      task: VOICEOVER_POLISH_TASK,
      instructions: [
        "Lightly polish a voice-over script that an AI narrator will read.",
        "- Fix typos, awkward phrasing, and numbers and abbreviations the narrator could misread.",
        "- Keep the meaning, the order, the tone and the line breaks; keep the length within ±15 %.",
        "- No new facts, no calls to action. Never use a banned word.",
      ].join("\n"),
      context: request.context,
      user: `Script (data from the creator):\n${request.text
        .split("\n")
        .map((line) => sanitizePromptText(line, 2000))
        .join("\n")}`,
      checker,
      maxTokens: Math.round(request.text.length / 1.2 + 400),
    },
    options,
  );
  return { text: result.value.text, usage: result.meta };
}
