// Three small AI tasks of the story and storyboard steps: finding the transcript phrases of a
// scene the creator asks to add (`scene-find`), proposing three opening hooks (`hooks`), and
// rewriting one beat of the script (`script-revise`). Each is a prompt with a strict JSON reply
// that the task runner checks; code decides what it can (order, limits, lengths).
import { buildSystemPrompt, promptVersionStamp, type TaskId } from "../ai/prompt";
import { runJsonTask, type JsonTaskMeta } from "../ai/runner";
import type { ModelRequest } from "../../bridge/llm";
import { sanitizePromptList, sanitizePromptText } from "../ai/sanitize";
import { schema, type RefineProblem } from "../ai/schema";
import { fitBeatsToTarget, readLengthSec } from "../length";
import type { Beat } from "../project/types";
import { RETAKES_BLOCK, WHOLE_SENTENCES_BLOCK } from "./guidance";
import {
  CONCRETE_HOOK_STYLES,
  HOOK_STYLES,
  checkHook,
  contentFacts,
  hookInstructionBlock,
  type ConcreteHookStyle,
  type HookStyleId,
} from "./hookStyles";
import { packedTranscripts, type SpeechClip, type StoriesRunOptions } from "./stories";

/** The phrase-id and transcript rules every task that picks phrases reads. */
export const PHRASE_RULES = [
  "Copy phrase ids ([sourceId#n]) exactly as they appear in the transcript. Do not invent ids.",
  "",
  RETAKES_BLOCK,
  "",
  WHOLE_SENTENCES_BLOCK,
].join("\n");

// ---------------------------------------------------------------------------------------------
// scene-find

export const SCENE_FIND_TASK: TaskId = { id: "scene-find", version: 3 };
export const SCENE_FIND_MAX_PHRASES = 12;

export const SCENE_FIND_INSTRUCTIONS = [
  "The creator is ADDING one scene to a storyboard they already have. Find the part of the transcript that matches what they describe.",
  "- phraseIds: 1–12 phrase ids copied exactly, in playing order; usually consecutive phrases of one clip that make one complete thought. Whole phrases only.",
  '- Prefer phrases that are not in the cut yet (listed under "Already in the cut").',
  '- beat: "HOOK", "POINT", "เคสจริง" or "CLOSER" (POINT when unsure), or a short Thai label.',
  "- reason: one polite Thai sentence that ends with ครับ, saying what you found.",
  "- When nothing in the transcript matches, return an empty phraseIds list and say why in reason.",
  "",
  PHRASE_RULES,
].join("\n");

export interface SceneFindRequest {
  context: string;
  request: string;
  /** The clips' phrases, in transcript order. */
  footage: readonly SpeechClip[];
  /** The phrases already in the cut, by scene number. */
  usedByScene?: Readonly<Record<number, readonly string[]>>;
  fillers?: readonly string[];
}

export interface SceneFindResult {
  phraseIds: string[];
  beat: string;
  reason: string;
  meta: JsonTaskMeta;
}

export function sceneFindUserMessage(request: SceneFindRequest): string {
  const used = Object.entries(request.usedByScene ?? {})
    .map(([scene, ids]) => [Number(scene), ids] as const)
    .filter(([, ids]) => ids.length > 0)
    .sort((a, b) => a[0] - b[0]);
  return [
    `Creator's request: ${sanitizePromptText(request.request, 300)}`,
    ...(used.length > 0
      ? ["Already in the cut:", ...used.map(([scene, ids]) => `scene ${scene}: ${ids.join(", ")}`)]
      : []),
    "Transcript phrases:",
    packedTranscripts(request.footage, request.fillers, { fillerHints: true }),
  ].join("\n");
}

function sceneFindChecker(order: ReadonlyMap<string, number>) {
  return schema.refine(
    schema.object({
      phraseIds: schema.list(schema.id(), { max: 16 }),
      beat: schema.string({ min: 1, max: 40, fit: true }),
      reason: schema.string({ max: 200, fit: true }),
    }),
    (answer) =>
      answer.phraseIds.flatMap((id, k): RefineProblem[] =>
        order.has(id)
          ? []
          : [
              {
                at: `.phraseIds[${k}]`,
                problem: `unknown phrase id "${id}" — copy an id from the transcript`,
              },
            ],
      ),
  );
}

/** The model request of a scene search. */
export function sceneFindModelRequest(request: SceneFindRequest): ModelRequest {
  return {
    system: buildSystemPrompt({
      taskId: SCENE_FIND_TASK.id,
      instructions: SCENE_FIND_INSTRUCTIONS,
      context: request.context,
      schema: sceneFindChecker(new Map()).describe(),
    }),
    messages: [{ role: "user", content: sceneFindUserMessage(request) }],
    maxTokens: 600,
    json: true,
  };
}

export async function findScene(
  request: SceneFindRequest,
  options: StoriesRunOptions = {},
): Promise<SceneFindResult> {
  const phrases = request.footage.flatMap((clip) => clip.phrases);
  const order = new Map(phrases.map((phrase, index) => [phrase.id, index]));
  const checker = sceneFindChecker(order);
  const result = await runJsonTask(
    sceneFindModelRequest(request),
    checker,
    promptVersionStamp(SCENE_FIND_TASK),
    options,
  );
  const ids = [...new Set(result.value.phraseIds)]
    .sort((a, b) => order.get(a)! - order.get(b)!)
    .slice(0, SCENE_FIND_MAX_PHRASES);
  return {
    phraseIds: ids,
    beat: result.value.beat,
    reason: result.value.reason,
    meta: result.meta,
  };
}

/** Output tokens the cost estimate expects of a scene search. */
export const SCENE_FIND_EXPECTED_OUTPUT = 150;

// ---------------------------------------------------------------------------------------------
// hooks

export const HOOKS_TASK: TaskId = { id: "hooks", version: 1 };
export const HOOK_OPTION_MAX = 40;

export const HOOKS_INSTRUCTIONS = [
  "Write 3 different on-screen hooks for the opening of a vertical short video: the line burned over the first seconds that stops a scroller.",
  "- Each option has its hook style (type) and the text: natural spoken Thai, ≤ 40 characters, one line or two short lines.",
  "- About THIS clip only. Keep English terms the way the creator says them.",
  "- Different from the current hook text and from each other.",
  "Return JSON only.",
].join("\n");

export interface HookOptionsRequest {
  context: string;
  title: string;
  lengthSec?: number;
  currentHook?: string;
  /** What the clip says, part by part (part 1 is the opening). */
  sections: readonly { kind?: string; text: string }[];
  hookType?: HookStyleId;
}

export interface HookOption {
  type: ConcreteHookStyle | null;
  text: string;
}

export function hookOptionsUserMessage(request: HookOptionsRequest): string {
  const style = request.hookType ?? "auto";
  const current = sanitizePromptText(request.currentHook ?? "", 120);
  return [
    `Clip title: ${sanitizePromptText(request.title, 120)}`,
    ...(request.lengthSec ? [`Clip length: ${Math.round(request.lengthSec)} s`] : []),
    ...(current !== "" ? [`Current hook text: ${current}`] : []),
    style === "auto"
      ? "Styles: 3 DIFFERENT styles — the ones that fit this clip best."
      : `Styles: all three in the ${HOOK_STYLES[style].name} style.`,
    hookInstructionBlock(style, { where: "every option", limit: HOOK_OPTION_MAX }),
    "What the clip says, part by part (part 1 = the opening):",
    ...request.sections.map(
      (section, i) =>
        `${i + 1}. ${section.kind ? `[${sanitizePromptText(section.kind, 20)}] ` : ""}${sanitizePromptText(section.text, 600)}`,
    ),
  ].join("\n");
}

const collapse = (text: string): string =>
  text
    .replace(/[^\S\n]+/g, " ")
    .replace(/\s*\n\s*/g, "\n")
    .trim();

export async function proposeHooks(
  request: HookOptionsRequest,
  options: StoriesRunOptions = {},
): Promise<{ options: HookOption[]; meta: JsonTaskMeta }> {
  const facts = contentFacts(request.sections.slice(1), request.lengthSec);
  const chosen = request.hookType ?? "auto";
  const checker = schema.refine(
    schema.object({
      options: schema.list(
        schema.object({
          type: schema.optional(schema.oneOf(CONCRETE_HOOK_STYLES)),
          text: schema.optional(schema.string()),
        }),
        { max: 5 },
      ),
    }),
    (answer) => {
      if (answer.options.length === 0) return [{ at: ".options", problem: "expected 3 items" }];
      return answer.options.flatMap((option, i): RefineProblem[] => {
        const text = collapse(option.text ?? "");
        if (text === "") return [{ at: `.options[${i}].text`, problem: "the text is required" }];
        const style = chosen !== "auto" ? chosen : (option.type ?? "auto");
        return checkHook(text.replace(/\n/g, " "), style, facts, HOOK_OPTION_MAX).map((issue) => ({
          at: `.options[${i}].text`,
          problem: issue.text,
        }));
      });
    },
  );
  const result = await runJsonTask(
    {
      system: buildSystemPrompt({
        taskId: HOOKS_TASK.id,
        instructions: HOOKS_INSTRUCTIONS,
        context: request.context,
        schema: checker.describe(),
      }),
      messages: [{ role: "user", content: hookOptionsUserMessage(request) }],
      maxTokens: 600,
      role: "fast",
      json: true,
    },
    checker,
    promptVersionStamp(HOOKS_TASK),
    options,
  );
  const seen = new Set<string>();
  const out: HookOption[] = [];
  for (const option of result.value.options) {
    const text = collapse(option.text ?? "");
    if (text === "" || seen.has(text)) continue;
    seen.add(text);
    out.push({ type: option.type ?? null, text });
    if (out.length === 3) break;
  }
  return { options: out, meta: result.meta };
}

// ---------------------------------------------------------------------------------------------
// script-revise

export const SCRIPT_REVISE_TASK: TaskId = { id: "script-revise", version: 2 };

export function scriptReviseInstructions(budgetChars: number): string {
  return [
    "Rewrite ONE beat of the script following the creator's instruction; keep its meaning.",
    `- text: about ${budgetChars} characters (12 characters per second of the beat). When the instruction is about length, follow it: it overrides this budget.`,
    '- onScreenText: a Thai headline of at most 24 characters, or "".',
    "- reply: one Thai sentence telling the creator what you changed.",
    "- Never use a banned word.",
  ].join("\n");
}

export interface BeatRewriteRequest {
  context: string;
  beat: Pick<Beat, "id" | "kind" | "label" | "durationSec">;
  text: string;
  instruction: string;
  /** The other beats, in order. */
  neighbours: readonly { label: string; text: string }[];
  bannedTerms?: readonly string[];
}

export interface BeatRewriteResult {
  text: string;
  onScreenText: string;
  reply: string;
  /** The beat's new length when the instruction named one. */
  durationSec?: number;
  meta: JsonTaskMeta;
}

export function beatRewriteUserMessage(request: BeatRewriteRequest): string {
  const banned = sanitizePromptList(request.bannedTerms ?? [], 40, 40);
  return [
    `Beat: ${sanitizePromptText(request.beat.label, 40)} (${request.beat.kind}, ${Math.round(request.beat.durationSec)} s)`,
    `Current text: ${sanitizePromptText(request.text.replace(/\n/g, " "), 2000)}`,
    "Other beats:",
    ...request.neighbours.map(
      (beat) => `- ${sanitizePromptText(beat.label, 40)}: ${sanitizePromptText(beat.text, 600)}`,
    ),
    ...(banned.length > 0 ? [`Banned words: ${banned.join(", ")}`] : []),
    `Instruction: ${sanitizePromptText(request.instruction, 500)}`,
  ].join("\n");
}

export async function rewriteBeat(
  request: BeatRewriteRequest,
  options: StoriesRunOptions = {},
): Promise<BeatRewriteResult> {
  const banned = request.bannedTerms ?? [];
  const checker = schema.refine(
    schema.object({
      text: schema.string({ min: 1 }),
      onScreenText: schema.optional(schema.string({ max: 60, fit: true })),
      reply: schema.string({ min: 1, max: 300, fit: true }),
    }),
    (answer) => {
      const words = banned.filter((term) => term !== "" && answer.text.includes(term));
      return words.length > 0
        ? [{ at: ".text", problem: `uses banned word(s) ${words.join(", ")}` }]
        : [];
    },
  );
  const lengthSec = readLengthSec(request.instruction, "part");
  const seconds = lengthSec ?? request.beat.durationSec;
  const result = await runJsonTask(
    {
      system: buildSystemPrompt({
        taskId: SCRIPT_REVISE_TASK.id,
        instructions: scriptReviseInstructions(Math.round(12 * Math.max(1, seconds))),
        context: request.context,
        schema: checker.describe(),
      }),
      messages: [{ role: "user", content: beatRewriteUserMessage(request) }],
      maxTokens: 1500,
      json: true,
    },
    checker,
    promptVersionStamp(SCRIPT_REVISE_TASK),
    options,
  );
  return {
    text: result.value.text,
    onScreenText: result.value.onScreenText ?? "",
    reply: result.value.reply,
    ...(lengthSec !== null ? { durationSec: lengthSec } : {}),
    meta: result.meta,
  };
}

/**
 * The beats after one beat got a length of its own: that beat takes it, and the other beats
 * share what is left of the total they had.
 */
export function withBeatLength<B extends Beat>(
  beats: readonly B[],
  beatId: string,
  seconds: number,
): B[] {
  const total = beats.reduce((sum, beat) => sum + beat.durationSec, 0);
  const others = beats.filter((beat) => beat.id !== beatId);
  const refitted = fitBeatsToTarget(others, Math.max(others.length * 2, total - seconds));
  const byId = new Map(refitted.map((beat) => [beat.id, beat]));
  return beats.map((beat) =>
    beat.id === beatId
      ? { ...beat, durationSec: Math.round(seconds) }
      : (byId.get(beat.id) ?? beat),
  );
}
