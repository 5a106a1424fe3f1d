// The `script` step: the words of a clip per beat (or in a structure the AI chooses), held to
// the beats' order, the channel's banned words and an honest hook.
import { cancelledError, isErrorRecord } from "../../bridge";
import { thAi } from "../../i18n/thAi";
import { retryMessage, type JsonTaskMeta } from "../ai/runner";
import { sanitizePromptList, sanitizePromptText } from "../ai/sanitize";
import { schema, type Infer, type RefineProblem } from "../ai/schema";
import { estimateSpeech } from "../edl/voiceover";
import { asksLonger, asksShorter, fitBeatsToTarget } from "../length";
import type { Beat, Speaker } from "../project/types";
import {
  checkHook,
  contentFacts,
  effectiveHookStyle,
  hookInstructionBlock,
  hookStyleOf,
  type HookIssue,
  type HookStyleId,
} from "../story/hookStyles";
import { bannedProblem, runStep, type StepOptions, type StepRequest } from "./common";

export const SCRIPT_TASK = { id: "script", version: 4 } as const;

/** Characters of speech per second, the pace a beat's budget is counted in. */
export const SCRIPT_PACE = 12;

export interface ScriptBrief {
  topic: string;
  note: string;
  /** The clip's target length; absent when the beats decide. */
  lengthSec?: number;
  lengthFree?: boolean;
  /** The beats to write; absent (or `freeStructure`) lets the AI choose the structure. */
  beats?: readonly Beat[];
  freeStructure?: boolean;
  speaker: Speaker;
  hookType?: HookStyleId;
}

export interface ScriptRequest {
  context: string;
  brief: ScriptBrief;
  bannedTerms?: readonly string[];
  /** What the creator asked for this time ("ยาวขึ้นหน่อย"). */
  instruction?: string;
}

export interface ScriptBeatText {
  beatId: string;
  text: string;
  onScreenText: string;
  broll: string;
}

export interface ScriptResult {
  title: string;
  beats: ScriptBeatText[];
  hookType: string;
  warnings: string[];
  usage: JsonTaskMeta;
  /** The structure the AI chose (free structure only). */
  structure?: Beat[];
}

export const SCRIPT_INSTRUCTIONS = [
  "Write the words of a short video, one entry per beat in the given order, each with the given beatId.",
  "- text: what is said, in spoken Thai, in short sentences, without stage directions.",
  "- Keep each beat near its character budget (its seconds × the pace) so the script runs the target length. A longer target means more content, not padding.",
  "- The hook must stop the scroll in the first 3 seconds.",
  "- When the creator asks for a longer or shorter script, that instruction overrides the budgets.",
  '- onScreenText: a Thai headline of at most 24 characters, or "".',
  '- broll: a concrete Thai idea for the picture of the beat, or "".',
  "- title: at most 40 characters. hookType: the hook style the opening uses.",
  "- Never use a banned word.",
  "- With a free structure, each entry carries kind and label instead of beatId.",
].join("\n");

type LengthAsk = "longer" | "shorter" | undefined;

function lengthAsk(request: ScriptRequest): LengthAsk {
  const text = [request.instruction ?? "", request.brief.note].join(" ");
  if (asksLonger(text)) return "longer";
  if (asksShorter(text)) return "shorter";
  return undefined;
}

const isFree = (brief: ScriptBrief): boolean =>
  brief.freeStructure === true || !brief.beats || brief.beats.length === 0;

/** How many points a free structure of L seconds asks for. */
export const freePointCount = (lengthSec: number): number =>
  Math.min(6, Math.max(1, Math.round((lengthSec - 10) / 15)));

export function scriptUserMessage(request: ScriptRequest): string {
  const { brief } = request;
  const topic = sanitizePromptText(brief.topic, 300);
  const note = sanitizePromptText(brief.note, 1000);
  const banned = sanitizePromptList(request.bannedTerms ?? [], 40, 40);
  const target =
    brief.lengthSec !== undefined && brief.lengthSec > 0 && !brief.lengthFree
      ? brief.lengthSec
      : undefined;
  const ask = lengthAsk(request);
  const lines = [
    `Topic: ${topic !== "" ? topic : "(not set — infer from the note)"}`,
    ...(note !== "" ? [`Note from the creator: ${note}`] : []),
    target !== undefined ? `Target length: ${target} s` : "Target length: let the beats decide",
    brief.speaker === "ai-voice"
      ? "An AI voice reads this. Avoid abbreviations it might misread; write numbers the way they should be spoken."
      : "The creator reads this on camera. Write it the way they talk.",
    ...(banned.length > 0 ? [`Banned words: ${banned.join(", ")}`] : []),
  ];
  const instruction = sanitizePromptText(request.instruction ?? "", 500);
  if (instruction !== "") lines.push(`Instruction from the creator: ${instruction}`);
  if (ask) {
    lines.push(
      `Length: the creator asks for a ${ask} script than these budgets — write it clearly ${ask} (about ${ask === "longer" ? "1.5×" : "0.6×"} the budgets unless the instruction says how much); the instruction overrides the budgets below.`,
    );
  }
  lines.push(
    hookInstructionBlock(hookStyleOf(brief.hookType), {
      where: "the first beat",
      limit: 24,
      stateStyle: true,
    }),
  );
  if (isFree(brief)) {
    lines.push(
      "Structure: free — choose the sections yourself:",
      '- the first section is the hook ("hook", about 3–5 s)',
      '- the last section is the closer ("closer")',
      target !== undefined
        ? `- between them about ${freePointCount(target)} points ("point") or cases ("case")`
        : '- between them the points ("point") or cases ("case") the topic needs',
      "- labels: Thai, at most 20 characters",
      target !== undefined
        ? `- about ${SCRIPT_PACE * target} characters in total`
        : "- choose the length the content needs (most short videos run 30–60 s).",
    );
  } else {
    lines.push("Beats:");
    for (const beat of brief.beats!) {
      lines.push(
        `- beatId "${beat.id}" · ${beat.kind} · ${sanitizePromptText(beat.label, 40)} · ${Math.round(beat.durationSec)}s · budget ≈ ${SCRIPT_PACE * Math.round(beat.durationSec)} chars`,
      );
    }
  }
  return lines.join("\n");
}

const beatTextChecker = schema.object({
  beatId: schema.string({ min: 1 }),
  text: schema.string(),
  onScreenText: schema.optional(schema.string({ max: 60 })),
  broll: schema.optional(schema.string()),
});

const freeBeatChecker = schema.object({
  kind: schema.string({ min: 1 }),
  label: schema.string({ min: 1, max: 30, fit: true }),
  text: schema.string(),
  onScreenText: schema.optional(schema.string({ max: 60 })),
  broll: schema.optional(schema.string()),
});

const withBeats = schema.object({
  title: schema.string({ min: 1, max: 80, fit: true }),
  beats: schema.list(beatTextChecker, { min: 1 }),
  hookType: schema.optional(schema.string({ max: 20, fit: true })),
});

const freeShape = schema.object({
  title: schema.string({ min: 1, max: 80, fit: true }),
  beats: schema.list(freeBeatChecker, { min: 2, max: 12 }),
  hookType: schema.optional(schema.string({ max: 20, fit: true })),
});

type BeatsAnswer = Infer<typeof withBeats>;
type FreeAnswer = Infer<typeof freeShape>;

export function scriptSchema(beats: readonly Beat[], banned: readonly string[]) {
  const ids = beats.map((beat) => beat.id);
  return schema.refine(withBeats, (answer) => {
    const problems: RefineProblem[] = [];
    const got = answer.beats.map((beat) => beat.beatId);
    if (got.length !== ids.length || got.some((id, i) => id !== ids[i])) {
      problems.push({
        at: ".beats",
        problem: `expected beatIds [${ids.join(", ")}] in this order, got [${got.join(", ")}]`,
      });
    }
    answer.beats.forEach((beat, i) =>
      problems.push(
        ...bannedProblem(`${beat.text} ${beat.onScreenText ?? ""}`, banned, `.beats[${i}]`),
      ),
    );
    problems.push(...bannedProblem(answer.title, banned, ".title"));
    return problems;
  });
}

export function freeScriptSchema(banned: readonly string[]) {
  return schema.refine(freeShape, (answer) => {
    const problems: RefineProblem[] = [];
    const kinds = answer.beats.map((beat) => beat.kind);
    if (kinds[0] !== "hook") {
      problems.push({
        at: ".beats[0].kind",
        problem: 'the first section must be the hook ("hook")',
      });
    }
    if (kinds[kinds.length - 1] !== "closer") {
      problems.push({ at: ".beats", problem: 'the last section must be the closer ("closer")' });
    }
    kinds.forEach((kind, i) => {
      if (i > 0 && kind === "hook") {
        problems.push({ at: `.beats[${i}].kind`, problem: "only the first section is the hook" });
      }
      if (i < kinds.length - 1 && kind === "closer") {
        problems.push({ at: `.beats[${i}].kind`, problem: "only the last section is the closer" });
      }
    });
    answer.beats.forEach((beat, i) =>
      problems.push(
        ...bannedProblem(`${beat.text} ${beat.onScreenText ?? ""}`, banned, `.beats[${i}]`),
      ),
    );
    problems.push(...bannedProblem(answer.title, banned, ".title"));
    return problems;
  });
}

interface Drafted {
  title: string;
  hookType?: string;
  beats: { kind: string; label: string; text: string; onScreenText?: string; broll?: string }[];
}

function hookIssues(draft: Drafted, chosen: HookStyleId, lengthSec?: number): HookIssue[] {
  const hook = draft.beats[0];
  if (!hook) return [];
  const facts = contentFacts(
    draft.beats.slice(1).map((beat) => ({ kind: beat.kind, text: beat.text })),
    lengthSec,
  );
  const style = effectiveHookStyle(chosen, hook.text, draft.hookType);
  const issues = checkHook(hook.text, style, facts);
  if (hook.onScreenText && hook.onScreenText.trim() !== "") {
    const onScreenStyle = effectiveHookStyle(chosen, hook.onScreenText, draft.hookType);
    issues.push(...checkHook(hook.onScreenText, onScreenStyle, facts, 24));
  }
  return issues;
}

/** The request that writes the script. */
export function scriptStep(request: ScriptRequest): StepRequest<BeatsAnswer | FreeAnswer> {
  const banned = request.bannedTerms ?? [];
  return {
    task: SCRIPT_TASK,
    instructions: SCRIPT_INSTRUCTIONS,
    context: request.context,
    user: scriptUserMessage(request),
    checker: isFree(request.brief)
      ? freeScriptSchema(banned)
      : scriptSchema(request.brief.beats ?? [], banned),
    maxTokens: 4000,
  };
}

/**
 * The output tokens the cost estimate expects: the spoken text of the clip's length at the
 * script's pace (Thai, about 1.6 characters a token), plus per section its on-screen line,
 * picture note and the answer's keys.
 */
export function scriptExpectedOutput(brief: ScriptBrief): number {
  const beats = isFree(brief) ? [] : (brief.beats ?? []);
  const structured = beats.reduce((sum, beat) => sum + (beat.durationSec || 0), 0);
  const seconds = brief.lengthSec && brief.lengthSec > 0 ? brief.lengthSec : structured || 60;
  const sections = beats.length || freePointCount(seconds) + 2;
  return Math.ceil((seconds * SCRIPT_PACE) / 1.6) + 60 * sections + 40;
}

/** Writes the script. */
export async function writeScript(
  request: ScriptRequest,
  options: StepOptions = {},
): Promise<ScriptResult> {
  const { brief } = request;
  const free = isFree(brief);
  const beats = brief.beats ?? [];
  const chosen = hookStyleOf(brief.hookType);
  const target =
    brief.lengthSec !== undefined && brief.lengthSec > 0 && !brief.lengthFree
      ? brief.lengthSec
      : undefined;
  const byId = new Map(beats.map((beat) => [beat.id, beat]));

  const step = scriptStep(request);
  const toDraft = (answer: BeatsAnswer | FreeAnswer): Drafted => ({
    title: answer.title,
    ...(answer.hookType ? { hookType: answer.hookType } : {}),
    beats: free
      ? (answer as FreeAnswer).beats
      : (answer as BeatsAnswer).beats.map((beat) => {
          const known = byId.get(beat.beatId);
          return { ...beat, kind: known?.kind ?? "point", label: known?.label ?? beat.beatId };
        }),
  });

  const first = await runStep(step, options);
  let answer = first.value;
  let meta = first.meta;
  let issues = hookIssues(toDraft(answer), chosen, target);
  if (issues.length > 0 && (options.retries ?? 1) > 0) {
    try {
      const second = await runStep(
        {
          ...step,
          more: [
            { role: "assistant", content: JSON.stringify(answer) },
            { role: "user", content: retryMessage(issues.map((issue) => `hook: ${issue.text}`)) },
          ],
        },
        options,
      );
      const secondIssues = hookIssues(toDraft(second.value), chosen, target);
      meta = {
        ...second.meta,
        attempts: meta.attempts + second.meta.attempts,
        inputTokens: meta.inputTokens + second.meta.inputTokens,
        outputTokens: meta.outputTokens + second.meta.outputTokens,
      };
      if (secondIssues.length < issues.length) {
        answer = second.value;
        issues = secondIssues;
      }
    } catch (error) {
      if (options.signal?.aborted || (isErrorRecord(error) && error.code === "cancelled")) {
        throw cancelledError();
      }
    }
  }

  const draft = toDraft(answer);
  const warnings: string[] = [];
  const stated = hookStyleOf(draft.hookType);
  if (chosen === "auto" && stated !== "auto") {
    warnings.push(thAi.script.autoHook(thAi.hookStyles[stated].label));
  }
  warnings.push(...issues.map((issue) => issue.thai));

  let structure: Beat[] | undefined;
  let texts: ScriptBeatText[];
  if (free) {
    const stamp = `${Date.now().toString(36)}${Math.random().toString(36).slice(2, 6)}`;
    let made: Beat[] = draft.beats.map((beat, index) => ({
      id: `b-ai-${stamp}-${index}`,
      kind: beat.kind,
      label: beat.label,
      durationSec: Math.max(2, Math.round(estimateSpeech(beat.text))),
    }));
    if (target !== undefined && !lengthAsk(request)) made = fitBeatsToTarget(made, target);
    structure = made;
    texts = draft.beats.map((beat, index) => ({
      beatId: made[index]!.id,
      text: beat.text,
      onScreenText: beat.onScreenText ?? "",
      broll: beat.broll ?? "",
    }));
  } else {
    texts = (answer as BeatsAnswer).beats.map((beat) => ({
      beatId: beat.beatId,
      text: beat.text,
      onScreenText: beat.onScreenText ?? "",
      broll: beat.broll ?? "",
    }));
    for (const text of texts) {
      const beat = byId.get(text.beatId);
      if (beat && Array.from(text.text).length > 1.6 * SCRIPT_PACE * beat.durationSec) {
        warnings.push(thAi.script.overBudget(beat.label));
      }
    }
  }
  return {
    title: answer.title,
    beats: texts,
    hookType: draft.hookType ?? (chosen !== "auto" ? chosen : ""),
    warnings,
    usage: meta,
    ...(structure ? { structure } : {}),
  };
}
