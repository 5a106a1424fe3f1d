// The two AI tasks of the finish step's pop-up sections: which words pop up on screen and where
// the picture freezes after a punchline. Both only see what was said, so every answer is matched
// back onto the timed words; an item whose words are not heard where it claims is dropped.
import {
  runTask,
  sanitizePromptText,
  schema,
  type AiTask,
  type Checker,
  type JsonTaskMeta,
  type JsonTaskOptions,
} from "../../../lib/ai";
import { validEmoji } from "../../../lib/captions/emoji";
import { thFinish } from "../../../i18n/thFinish";
import {
  FREQUENCIES,
  keywordCount,
  keywordText,
  newFreeze,
  pickCandidates,
  spokenAt,
  type ClipFreeze,
  type KeywordCandidate,
  type PopupFrequency,
  type PopupKeyword,
  type SpokenWord,
} from "../../../lib/popups";
import { cutToLimit } from "../../../lib/thai/graphemes";

export const KEYWORDS_TASK = { id: "keyword-popups", version: 2 } as const;
export const FREEZES_TASK = { id: "freeze-frames", version: 1 } as const;

export interface PopupScene {
  id: string;
  beat: string;
  start: number;
  end: number;
}

export interface PopupAiInput {
  context: string;
  scenes: readonly PopupScene[];
  /** The clip's spoken words on its output timeline. */
  words: readonly SpokenWord[];
  totalSec: number;
}

export interface KeywordAiInput extends PopupAiInput {
  hookEndSec: number;
  frequency: PopupFrequency;
}

const r1 = (x: number) => x.toFixed(1);
const r3 = (x: number) => Math.round(x * 1000) / 1000;

function sceneLines(input: PopupAiInput): string[] {
  return [
    "Scenes (id · beat · time · what is said):",
    ...input.scenes.map((s) => {
      const said = input.words
        .filter((w) => w.start >= s.start && w.start < s.end)
        .map((w) => w.text)
        .join(" ");
      const text = cutToLimit(sanitizePromptText(said).replace(/\s+/g, " ").trim(), 500);
      return `- ${s.id} · ${s.beat} · ${r1(s.start)}–${r1(s.end)} s · ${text}`;
    }),
  ];
}

export function keywordUserMessage(input: KeywordAiInput): string {
  const f = FREQUENCIES[input.frequency];
  const n = keywordCount(input.totalSec, input.frequency);
  const lines = [
    `Clip length: ${r1(input.totalSec)} s. Wanted: ${n} keywords (about one every ${f.perSec} s, at least ${f.gap} s apart).`,
  ];
  if (input.hookEndSec > 0) {
    lines.push(
      `The opening headline is on screen until ${r1(input.hookEndSec)} s: no keyword before ${r1(input.hookEndSec + 0.3)} s.`,
    );
  }
  return [...lines, ...sceneLines(input)].join("\n");
}

export function freezeUserMessage(input: PopupAiInput): string {
  return [`Clip length: ${r1(input.totalSec)} s.`, ...sceneLines(input)].join("\n");
}

const KEYWORD_INSTRUCTIONS = [
  "Pick the KEYWORD POP-UPS of this short vertical video: one big word on screen, popping in at the moment it is said (TikTok / Reels style), each with a short sound.",
  "Good keywords: a number, price or percentage; a name, brand or product; the key term of a tip; the surprising word of a claim; the punchline. One to three words, never a whole sentence.",
  "Rules:",
  '- "word" must be copied exactly from the scene text (the pop-up is timed on it). Never invent words.',
  "- Spread them over the clip; never two in the same sentence; nothing in the hook scene while the opening headline is on screen (its time is given).",
  "- Do not pick filler, function words or words that mean nothing alone (ครับ, ที่, แล้ว, เรา …).",
  "- Give at most the number asked for, best first. Fewer is fine.",
  "- emoji: one single emoji that clearly matches the meaning of the word (money, time, warning, right / wrong, idea, hot, fast, growth, car, AI …). Never text, never two emoji. Omit it when nothing fits; it may be shown next to the word.",
].join("\n");

const KEYWORD_FORMAT = [
  '{ "keywords": [ { "scene": string (scene id), "word": string (copied EXACTLY from that scene\'s text: the word(s) the pop-up appears on), "text"?: string (what the pop-up shows if it should differ slightly, e.g. "50%" for "ห้าสิบเปอร์เซ็นต์"; ≤ 20 characters), "emoji"?: string (ONE emoji that fits this word, e.g. "💰" for a price, "⏰" for a time, "⚠️" for a warning; omit when none fits) } ] }',
  "Best first. An empty list is a valid answer.",
].join("\n");

const FREEZE_INSTRUCTIONS = [
  "Pick the FREEZE-FRAME moments of this short vertical talking-head video: the picture stops for about a second (the voice keeps going), with a subtle zoom, a camera-shutter sound and an optional short callout — a comedy / emphasis beat (TikTok / Reels style).",
  'Good moments: right after a punchline or a funny line; a reaction ("ห๊ะ", "เดี๋ยวนะ"); an unbelievable claim or big number; "ดูนี่ / นี่แหละ" moments; a plot twist; an awkward pause that is funny.',
  "Rules:",
  "- 0 to 3 picks for the whole clip, at least 2 s apart. Fewer is better than weak picks; a serious, sad or purely informative clip may get none.",
  '- "after" must be copied exactly from the scene text (the freeze is timed on it). Never invent words.',
  "- Never in the first second, never in the last second.",
  "- text: a short reaction / label in natural spoken Thai that adds to the joke, never a repeat of what is said; omit it when the picture is enough.",
  '- point "face" only for a reaction or a "look at this person" beat.',
].join("\n");

const FREEZE_FORMAT = [
  '{ "freezes": [ { "scene": string (scene id), "after": string (1–4 words copied EXACTLY from that scene\'s text: the picture freezes right after they are said), "text"?: string (the callout on the frozen picture, short natural Thai, ≤ 24 characters, e.g. "นี่ไง!", "ห๊ะ?!", "จริงดิ?"; omit for none), "point"?: "face" | "none" (an arrow pointing at the speaker), "long"?: boolean (true = hold 1.5 s for a big beat, else 1 s), "reason": string (≤ 60 chars, Thai) } ] }',
  "Best first, at most 3. An empty list is a valid (often the best) answer.",
].join("\n");

interface RawKeyword {
  scene: string;
  word: string;
  text?: string;
  emoji?: string;
}

interface RawFreeze {
  scene: string;
  after: string;
  text?: string;
  point?: string;
  long?: boolean;
  reason?: string;
}

/** The checker with the answer's format written out for the model in place of its own. */
export function withFormat<T>(checker: Checker<T>, format: string): Checker<T> {
  return {
    optional: checker.optional,
    parse: (value, path) => checker.parse(value, path),
    describe: () => format,
  };
}

const keywordSchema = schema.object({
  keywords: schema.list(
    schema.object({
      scene: schema.string({ min: 1, max: 60 }),
      word: schema.string({ min: 1, max: 60, fit: true }),
      text: schema.optional(schema.string({ max: 40, fit: true })),
      emoji: schema.optional(schema.string({ max: 32, fit: true })),
    }),
    { max: 20 },
  ),
});

const freezeSchema = schema.object({
  freezes: schema.list(
    schema.object({
      scene: schema.string({ min: 1, max: 60 }),
      after: schema.string({ min: 1, max: 60, fit: true }),
      text: schema.optional(schema.string({ max: 40, fit: true })),
      point: schema.optional(schema.string({ max: 10 })),
      long: schema.optional(schema.boolean()),
      reason: schema.optional(schema.string({ max: 80, fit: true })),
    }),
    { max: 10 },
  ),
});

/** True when a pop-up may show at t: after the opening headline (and 0.3 s) and 0.6 s before the end. */
export function inHookWindow(t: number, hookEndSec: number, totalSec: number): boolean {
  return t >= (hookEndSec > 0 ? hookEndSec + 0.3 : 0) && t <= totalSec - 0.6;
}

const inScene = (words: readonly SpokenWord[], s: PopupScene) =>
  words.filter((w) => w.start >= s.start && w.start < s.end);

/** The AI's keywords matched onto the spoken words, then picked under the frequency. */
export function acceptKeywords(
  answer: readonly RawKeyword[],
  input: Omit<KeywordAiInput, "context">,
): PopupKeyword[] {
  const candidates: KeywordCandidate[] = [];
  answer.forEach((k, i) => {
    const scene = input.scenes.find((s) => s.id === k.scene.trim());
    if (!scene) return;
    const text = (k.text !== undefined ? keywordText(k.text) : undefined) ?? keywordText(k.word);
    if (!text) return;
    const hit = spokenAt(k.word, inScene(input.words, scene)).find((m) =>
      inHookWindow(m.t, input.hookEndSec, input.totalSec),
    );
    if (!hit) return;
    const emoji = validEmoji(k.emoji);
    candidates.push({
      sceneId: scene.id,
      t: r3(hit.t),
      text,
      word: k.word.trim(),
      score: 100 - i,
      ai: true,
      ...(emoji ? { aiEmoji: emoji } : {}),
    });
  });
  return pickCandidates(candidates, {
    scenes: input.scenes.map((s) => ({ sceneId: s.id, start: s.start })),
    totalSec: input.totalSec,
    hookEndSec: input.hookEndSec,
    frequency: input.frequency,
  });
}

/** A freeze callout: blanks collapsed, surrounding quotes removed, at most 24 characters. */
export function cleanCallout(text: string | undefined): string | undefined {
  if (!text) return undefined;
  const clean = text
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^["'“”‘’]+|["'“”‘’]+$/g, "")
    .trim();
  const cut = cutToLimit(clean, 24).trim();
  return cut || undefined;
}

export const FACE_POINT = { x: 0.5, y: 0.34 } as const;

export interface FreezeSuggestion {
  sceneId: string;
  at: number;
  durationSec: number;
  text?: string;
  arrow?: { x: number; y: number };
  reason: string;
  /** The spoken words the freeze follows. */
  after: string;
}

/** At most three freezes, each right after its words, away from the ends and 2 s apart. */
export function acceptFreezes(
  answer: readonly RawFreeze[],
  input: Omit<PopupAiInput, "context">,
): FreezeSuggestion[] {
  const out: FreezeSuggestion[] = [];
  for (const f of answer) {
    if (out.length >= 3) break;
    const scene = input.scenes.find((s) => s.id === f.scene.trim());
    if (!scene) continue;
    const hit = spokenAt(f.after, inScene(input.words, scene))[0];
    if (!hit) continue;
    const at = r3(hit.end);
    if (at < 0.8 || at > input.totalSec - 1.2) continue;
    if (out.some((o) => Math.abs(o.at - at) < 2)) continue;
    const text = cleanCallout(f.text);
    out.push({
      sceneId: scene.id,
      at,
      durationSec: f.long === true ? 1.5 : 1,
      ...(text ? { text } : {}),
      ...(f.point?.trim().toLowerCase() === "face" ? { arrow: { ...FACE_POINT } } : {}),
      reason: f.reason?.trim() || thFinish.freeze.defaultReason,
      after: f.after.trim(),
    });
  }
  return out.sort((a, b) => a.at - b.at);
}

export const MAX_FREEZES = 8;

/** The clip's freezes with the chosen suggestions appended, the list kept to its first eight. */
export function appendFreezes(
  current: readonly ClipFreeze[],
  chosen: readonly FreezeSuggestion[],
  plans: readonly { sceneId: string; outStart: number; outEnd: number }[],
  now = Date.now(),
): ClipFreeze[] {
  const added: ClipFreeze[] = [];
  chosen.forEach((s, i) => {
    const f = newFreeze(plans, s.at, now + i);
    if (!f) return;
    added.push({
      ...f,
      durationSec: s.durationSec,
      ...(s.text ? { text: s.text } : {}),
      ...(s.arrow ? { arrow: { ...s.arrow } } : {}),
      ai: true,
    });
  });
  return [...current, ...added].slice(0, MAX_FREEZES);
}

/** The AI's keywords for the clip; nothing without scenes or spoken words. */
export interface SuggestOptions extends Pick<JsonTaskOptions, "llm" | "signal"> {
  /** What the call used, for its charge note. */
  onUsage?(used: JsonTaskMeta): void;
}

export async function suggestKeywords(
  input: KeywordAiInput,
  options: SuggestOptions = {},
): Promise<PopupKeyword[]> {
  if (input.scenes.length === 0 || input.words.length === 0) return [];
  const task: AiTask<KeywordAiInput, { keywords: RawKeyword[] }> = {
    ...KEYWORDS_TASK,
    instructions: KEYWORD_INSTRUCTIONS,
    user: keywordUserMessage,
    schema: withFormat(keywordSchema, KEYWORD_FORMAT),
  };
  const { onUsage, ...run } = options;
  const { value, meta } = await runTask(task, input, {
    ...run,
    context: input.context,
    maxTokens: 800,
  });
  onUsage?.(meta);
  return acceptKeywords(value.keywords, input);
}

/** The AI's freeze moments for the clip; nothing without scenes or spoken words. */
export async function suggestFreezes(
  input: PopupAiInput,
  options: SuggestOptions = {},
): Promise<FreezeSuggestion[]> {
  if (input.scenes.length === 0 || input.words.length === 0) return [];
  const task: AiTask<PopupAiInput, { freezes: RawFreeze[] }> = {
    ...FREEZES_TASK,
    instructions: FREEZE_INSTRUCTIONS,
    user: freezeUserMessage,
    schema: withFormat(freezeSchema, FREEZE_FORMAT),
  };
  const { onUsage, ...run } = options;
  const { value, meta } = await runTask(task, input, {
    ...run,
    context: input.context,
    maxTokens: 700,
  });
  onUsage?.(meta);
  return acceptFreezes(value.freezes, input);
}
