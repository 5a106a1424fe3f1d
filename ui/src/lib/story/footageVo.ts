// Footage voice-over (`footage-vo`): the creator's clips are only pictures, and the AI writes a
// narration that an AI voice reads over them, one line per shot. This file asks for the
// concepts, holds the AI to the clips it was given, places each line on its clip, fits the
// narration to the target length and makes the story options and storyboard scenes.
import { cancelledError, isErrorRecord } from "../../bridge";
import { thAi } from "../../i18n/thAi";
import type { ModelMessage } from "../ai/calls";
import { buildSystemPrompt, promptVersionStamp, type TaskId } from "../ai/prompt";
import { runJsonTask, type JsonTaskMeta } from "../ai/runner";
import { sanitizePromptList } from "../ai/sanitize";
import { schema, type Infer, type RefineProblem } from "../ai/schema";
import { estimateSpeech } from "../edl/voiceover";
import type { FootageItem, Ratio, StoryOption, Tone, VoiceoverScene } from "../project/types";
import { fitScript } from "../storyfit";
import { isCloserBeat, isHookBeat } from "../storyfit/choose";
import { CREATORS_BRIEF_BLOCK, FOOTAGE_FIRST_BLOCK } from "./guidance";
import {
  contentFacts,
  hookInstructionBlock,
  repairHookNumbers,
  type HookStyleId,
} from "./hookStyles";
import { baseName, catalogueLine, nthUse, type PictureClip, type Stretch } from "./pictures";
import { packedTranscripts, type SpeechClip, type StoriesRunOptions } from "./stories";
import { clipUsage, leavesMostUnused, overusedClips } from "./clipUsage";

export const FOOTAGE_VO_TASK: TaskId = { id: "footage-vo", version: 4 };

export const FOOTAGE_VO_INSTRUCTIONS = [
  "The creator shot this footage and wants YOU to tell the story with an AI voice-over on top of it: you write the narration, the pictures are the creator's own clips.",
  "Propose different story concepts. Each concept is an ordered list of narration lines; each line is shown over ONE of the creator's clips [V id].",
  "- text: what the AI voice says — natural spoken Thai in the channel's tone, for the channel's audience; one sentence of about 2–6 s (≈ 20–110 characters). Say what the pictures show and why it matters; do not describe the camera.",
  "- clipId: the clip on screen during the line (copy the id). start / end: optional seconds inside the clip's best range — pick the part that matches the words; omit to use the best range.",
  "- Use each clip at most twice per concept, prefer variety, and cover most of the clips that fit the story; order the shots so they tell a story (setup → process → result, or problem → fix → payoff).",
  "- beat: short label (HOOK, ขั้นตอน, ผลลัพธ์, ปิด …). The first line is the hook, in the hook style of the user message.",
  "- onScreenText: optional short Thai headline for a beat's first line (≤ 24 characters). highlights: 0–2 words of the line to pop in captions, exactly as written.",
  "- Facts: use only what the clips and the transcripts show — never invent numbers, prices or claims.",
  "- skippedClips: clips you leave out on purpose, with a short Thai reason. Never suggest a reshoot: build the story from these clips.",
  '- kind: short Thai label (e.g. "เล่าขั้นตอน", "ก่อน-หลัง", "ถามแล้วตอบ"); title ≤ 40 chars, shortTitle ≤ 18 chars. Make the concepts genuinely different.',
  "- Target length: total narration ≈ target (Thai ≈ 13 characters per second).",
  "Copy clip ids exactly. Do not invent ids. Never use a banned word.",
  "",
  CREATORS_BRIEF_BLOCK,
  "",
  FOOTAGE_FIRST_BLOCK,
].join("\n");

const lineChecker = schema.object({
  beat: schema.string({ min: 1, max: 30, fit: true }),
  text: schema.string({ min: 2, max: 220, fit: true }),
  onScreenText: schema.optional(schema.string({ max: 30, fit: true })),
  highlights: schema.optional(schema.list(schema.string({ min: 1 }), { max: 3 })),
  clipId: schema.id(),
  start: schema.optional(schema.number({ min: 0 })),
  end: schema.optional(schema.number({ min: 0 })),
});

const voConceptChecker = schema.object({
  id: schema.id(),
  kind: schema.string({ min: 1, max: 30, fit: true }),
  title: schema.string({ min: 1, max: 80, fit: true }),
  shortTitle: schema.string({ min: 1, max: 30, fit: true }),
  lines: schema.list(lineChecker, { min: 2, max: 24 }),
  skippedClips: schema.optional(
    schema.list(schema.object({ clipId: schema.id(), reason: schema.string() })),
  ),
});

const voAnswerShape = schema.object({
  concepts: schema.list(voConceptChecker, { min: 2, max: 3 }),
});

export type VoLineAnswer = Infer<typeof lineChecker>;
export type VoConceptAnswer = Infer<typeof voConceptChecker>;
export type VoAnswer = Infer<typeof voAnswerShape>;

export interface FootageVoRequest {
  /** The clips the AI may show (picture clips, and speech clips offered as pictures). */
  clips: readonly PictureClip[];
  /** What is said in the clips, when any speaks. */
  speech?: readonly SpeechClip[];
  count?: number;
  targetSec?: number;
  totalClips?: number;
  hookStyle?: HookStyleId;
  bannedTerms?: readonly string[];
  /** The channel context (editing rules, brand kit and brief). */
  context: string;
}

export function footageVoSchema(count: number, clipIds: ReadonlySet<string>) {
  return schema.refine(voAnswerShape, (answer) => {
    const problems: RefineProblem[] = [];
    if (answer.concepts.length > count) {
      problems.push({ at: ".concepts", problem: `expected at most ${count} concepts` });
    }
    const seen = new Set<string>();
    answer.concepts.forEach((concept, i) => {
      const at = `.concepts[${i}]`;
      if (seen.has(concept.id))
        problems.push({ at: `${at}.id`, problem: `duplicate "${concept.id}"` });
      seen.add(concept.id);
      const uses = new Map<string, number>();
      concept.lines.forEach((line, k) => {
        if (!clipIds.has(line.clipId)) {
          problems.push({
            at: `${at}.lines[${k}].clipId`,
            problem: `unknown clip "${line.clipId}" (use a [V id] from the list)`,
          });
        }
        uses.set(line.clipId, (uses.get(line.clipId) ?? 0) + 1);
      });
      problems.push(...overusedClips(uses, at, "clip"));
    });
    return problems;
  });
}

const voConceptCount = (request: FootageVoRequest): number =>
  Math.max(2, Math.min(3, Math.round(request.count ?? 3)));

export function footageVoUserMessage(request: FootageVoRequest): string {
  const t =
    request.targetSec !== undefined && request.targetSec > 0 ? request.targetSec : undefined;
  const banned = sanitizePromptList(request.bannedTerms ?? [], 40, 40);
  const lines = [
    `Concepts wanted: ${voConceptCount(request)}`,
    t !== undefined ? `Target length: ${t} s` : "Target length: AI decides (short-form, 30–60 s)",
    `The creator imported ${request.totalClips ?? request.clips.length} clips for this video.`,
    ...(banned.length > 0 ? [`Banned words: ${banned.join(", ")}`] : []),
    "",
    hookInstructionBlock(request.hookStyle ?? "auto", {
      where: "each concept's first line (and its onScreenText)",
      limit: 24,
    }),
    "",
    "Clips (pictures you can show):",
    ...request.clips.map(catalogueLine),
  ];
  const speaking = (request.speech ?? []).filter((clip) => clip.phrases.length > 0);
  if (speaking.length > 0) {
    lines.push(
      "",
      "What is said in the clips (facts you may use; the clips' own sound is muted under the voice-over):",
      packedTranscripts(speaking),
    );
  }
  return lines.join("\n").replace(/\n{3,}/g, "\n\n");
}

const voUsage = (concept: VoConceptAnswer, clipIds: readonly string[]) =>
  clipUsage(
    concept,
    concept.lines.map((line) => line.clipId),
    clipIds,
  );

export function footageVoNeedsMoreClips(
  concepts: readonly VoConceptAnswer[],
  clipIds: readonly string[],
): boolean {
  if (clipIds.length < 2) return false;
  return concepts.some((concept) => leavesMostUnused(voUsage(concept, clipIds)));
}

export function footageVoSecondMessage(
  concepts: readonly VoConceptAnswer[],
  clipIds: readonly string[],
  targetSec?: number,
): string {
  const target = targetSec !== undefined && targetSec > 0 ? `${targetSec} s` : "about 30–60 s";
  return [
    "Footage first: these concepts leave most of the creator's clips unused.",
    ...concepts.map((concept) => {
      const { open, used, unused } = voUsage(concept, clipIds);
      return `- ${concept.id}: uses ${used.length} of ${open.length} clips; not used yet: ${unused.join(", ")}`;
    }),
    `Rewrite the concepts so each one shows at least half of the clips that fit (shorter lines, one clip each) while the total narration stays at the target length (${target}, Thai ≈ 12 characters per second) — more clips, not more talk. Only leave a clip out with a reason in skippedClips.`,
    "Return the full result as ONE JSON object, same schema.",
  ].join("\n");
}

const distinctClips = (concepts: readonly VoConceptAnswer[]): number =>
  concepts.reduce((sum, concept) => sum + new Set(concept.lines.map((l) => l.clipId)).size, 0);

/** Asks for the concepts, and once more when they leave most clips unused. */
export async function askFootageVo(
  request: FootageVoRequest,
  options: StoriesRunOptions = {},
): Promise<{ answer: VoAnswer; meta: JsonTaskMeta; nudged: boolean }> {
  const count = voConceptCount(request);
  const clipIds = request.clips.map((clip) => clip.id);
  const checker = footageVoSchema(count, new Set(clipIds));
  const promptVersion = promptVersionStamp(FOOTAGE_VO_TASK);
  const messages: ModelMessage[] = [{ role: "user", content: footageVoUserMessage(request) }];
  const model = {
    system: buildSystemPrompt({
      taskId: FOOTAGE_VO_TASK.id,
      instructions: FOOTAGE_VO_INSTRUCTIONS,
      context: request.context,
      schema: checker.describe(),
    }),
    messages,
    maxTokens: 8000,
    json: true,
  };
  const first = await runJsonTask(model, checker, promptVersion, options);
  if (!footageVoNeedsMoreClips(first.value.concepts, clipIds)) {
    return { answer: first.value, meta: first.meta, nudged: false };
  }
  try {
    const second = await runJsonTask(
      {
        ...model,
        messages: [
          ...messages,
          { role: "assistant", content: JSON.stringify(first.value) },
          {
            role: "user",
            content: footageVoSecondMessage(first.value.concepts, clipIds, request.targetSec),
          },
        ],
      },
      checker,
      promptVersion,
      options,
    );
    const meta: JsonTaskMeta = {
      ...second.meta,
      attempts: first.meta.attempts + second.meta.attempts,
      inputTokens: first.meta.inputTokens + second.meta.inputTokens,
      outputTokens: first.meta.outputTokens + second.meta.outputTokens,
    };
    const better = distinctClips(second.value.concepts) > distinctClips(first.value.concepts);
    return { answer: better ? second.value : first.value, meta, nudged: true };
  } catch (error) {
    if (options.signal?.aborted || (isErrorRecord(error) && error.code === "cancelled")) {
      throw cancelledError();
    }
    return { answer: first.value, meta: first.meta, nudged: true };
  }
}

/** The output tokens the local cost estimate expects of the task (before thinking). */
export const footageVoExpectedOutput = (request: FootageVoRequest): number =>
  700 * voConceptCount(request);

// ---------------------------------------------------------------------------------------------
// Placing the lines, fitting them and building the options

export interface VoLine {
  beat: string;
  text: string;
  onScreenText?: string;
  highlights: string[];
  clipId: string;
  start: number;
  end: number;
}

export interface VoConcept {
  id: string;
  kind: string;
  title: string;
  shortTitle: string;
  lines: VoLine[];
  skippedClips?: { clipId: string; reason: string }[];
  clipsUsed: string[];
  durationSec: number;
  coverage: { level: "ok" | "warn"; text: string };
}

const round2 = (value: number): number => Math.round(value * 100) / 100;
const round1 = (value: number): number => Math.round(value * 10) / 10;

/** Reading seconds of a narration line (Thai at 12 characters per second). */
const readingSec = (text: string): number => estimateSpeech(text);

function lineKind(beat: string): string | undefined {
  if (isHookBeat(beat)) return "hook";
  if (isCloserBeat(beat)) return "closer";
  return undefined;
}

/** Where a line plays inside its clip. */
export function placeLine(
  line: Pick<VoLineAnswer, "text" | "start" | "end">,
  best: Stretch,
  use: number,
): Stretch {
  const lineSec = Math.max(1.2, readingSec(line.text)) + 1;
  const window = Math.max(lineSec, 3);
  const start = line.start;
  if (start !== undefined && start > best.start + 0.05 && start < best.end - 0.5) {
    const given = line.end;
    const end =
      given !== undefined && given > start && given <= best.end
        ? Math.min(best.end, Math.max(given, start + lineSec))
        : Math.min(best.end, start + window);
    return { start: round2(start), end: round2(end) };
  }
  if (use === 0) {
    const length = Math.min(window, best.end - best.start);
    const from = best.start + (best.end - best.start - length) / 2;
    return { start: round2(from), end: round2(from + length) };
  }
  return nthUse(best, use, window);
}

const squash = (text: string): string => text.replace(/\s+/g, "");

const voDuration = (lines: readonly VoLine[]): number =>
  round1(0.6 + lines.reduce((sum, line) => sum + readingSec(line.text) + 0.25, 0));

function voCoverage(clipsUsed: number, total: number, lines: number) {
  return { level: "ok" as const, text: thAi.footageVo.coverage(clipsUsed, total, lines) };
}

/** Repairs the hook's numbers, places every line on its clip and fits the narration. */
export function buildVoConcept(
  concept: VoConceptAnswer,
  clips: ReadonlyMap<string, PictureClip>,
  options: { totalClips: number; targetSec?: number },
): VoConcept {
  const facts = contentFacts(
    concept.lines.slice(1).map((line) => ({ kind: lineKind(line.beat), text: line.text })),
  );
  const uses = new Map<string, number>();
  const placed: VoLine[] = [];
  concept.lines.forEach((line, index) => {
    const clip = clips.get(line.clipId);
    if (!clip) return;
    const text = index === 0 ? repairHookNumbers(line.text, facts) : line.text;
    const onScreen =
      index === 0 && line.onScreenText
        ? repairHookNumbers(line.onScreenText, facts)
        : line.onScreenText;
    const use = uses.get(clip.id) ?? 0;
    uses.set(clip.id, use + 1);
    const span = placeLine(line, clip.best, use);
    const squashed = squash(text);
    placed.push({
      beat: line.beat,
      text,
      ...(onScreen ? { onScreenText: onScreen } : {}),
      highlights: (line.highlights ?? []).filter((word) => squashed.includes(squash(word))),
      clipId: clip.id,
      start: span.start,
      end: span.end,
    });
  });
  const fit = fitScript({
    lines: placed.map((line, index) => ({
      ...line,
      id: String(index),
      sec: readingSec(line.text) + 0.25,
      ...(lineKind(line.beat) ? { kind: lineKind(line.beat) } : {}),
    })),
    fixedSec: 0.6,
    targetSec: options.targetSec ?? null,
    auto: options.targetSec === undefined,
  });
  const kept: VoLine[] = fit.lines.map(({ id: _id, sec: _sec, kind: _kind, ...line }) => line);
  const clipsUsed = [...new Set(kept.map((line) => line.clipId))];
  const coverage = voCoverage(clipsUsed.length, options.totalClips, kept.length);
  if (fit.dropped.length > 0) {
    coverage.text += thAi.footageVo.trimmed(fit.dropped.length, fit.targetSec);
  }
  return {
    id: concept.id,
    kind: concept.kind,
    title: concept.title,
    shortTitle: concept.shortTitle,
    lines: kept,
    ...(concept.skippedClips ? { skippedClips: concept.skippedClips } : {}),
    clipsUsed,
    durationSec: voDuration(kept),
    coverage,
  };
}

const VO_TONES: readonly Tone[] = ["purple", "cyan", "blue"];

export function footageVoOption(
  concept: VoConcept,
  index: number,
  clips: ReadonlyMap<string, PictureClip>,
  ratio: Ratio = "9:16",
  poster?: (clipId: string) => string | undefined,
): StoryOption {
  return {
    id: concept.id,
    kind: `${thAi.footageVo.kindPrefix}${concept.kind}`,
    tone: VO_TONES[index % VO_TONES.length]!,
    durationSec: Math.round(concept.durationSec),
    title: concept.title,
    shortTitle: concept.shortTitle,
    shots: concept.clipsUsed.map((id) => {
      const picture = poster?.(id);
      return {
        label: baseName(clips.get(id)?.name ?? id),
        ...(picture ? { poster: picture } : {}),
      };
    }),
    coverage: concept.coverage,
    outline: concept.lines.map((line) => ({ k: line.beat, v: line.text })),
    selected: index === 0,
    ratios: index === 0 ? [ratio] : [],
    concept: {
      title: concept.title,
      beats: [],
      gaps: [],
      clipsUsed: concept.clipsUsed,
      footageVo: concept.lines,
    },
  };
}

/** The voice-over storyboard scenes of a chosen concept: one per line whose clip has media. */
export function footageVoScenes(
  lines: readonly VoLine[],
  footage: readonly FootageItem[],
): VoiceoverScene[] {
  const byId = new Map(footage.map((item) => [item.id, item]));
  const scenes: VoiceoverScene[] = [];
  for (const line of lines) {
    const item = byId.get(line.clipId);
    if (!item?.media?.path) continue;
    const relPath = typeof item.media.relPath === "string" ? item.media.relPath : item.media.path;
    scenes.push({
      id: `fv${scenes.length + 1}`,
      beat: line.beat,
      text: line.text,
      highlights: line.highlights,
      query: "",
      visualHint: "own",
      ...(line.onScreenText ? { onScreenText: line.onScreenText } : {}),
      visual: {
        source: "own",
        kind: "video",
        path: item.media.path,
        relPath,
        width: item.media.width,
        height: item.media.height,
        startSec: line.start,
        durationSec: line.end,
        label: item.name,
        key: `own-${line.clipId}@${line.start}`,
        data: { sourceId: line.clipId, end: line.end },
      },
    });
  }
  return scenes;
}

export interface ProposedFootageVo {
  concepts: VoConcept[];
  options: StoryOption[];
  meta: JsonTaskMeta;
  nudged: boolean;
}

/** The footage voice-over step end to end. */
export async function proposeFootageVo(
  request: FootageVoRequest,
  options: StoriesRunOptions & {
    ratio?: Ratio;
    poster?: (clipId: string) => string | undefined;
  } = {},
): Promise<ProposedFootageVo> {
  const { ratio, poster, ...run } = options;
  const { answer, meta, nudged } = await askFootageVo(request, run);
  const clips = new Map(request.clips.map((clip) => [clip.id, clip]));
  const concepts = answer.concepts.map((concept) =>
    buildVoConcept(concept, clips, {
      totalClips: request.totalClips ?? request.clips.length,
      ...(request.targetSec !== undefined && request.targetSec > 0
        ? { targetSec: request.targetSec }
        : {}),
    }),
  );
  return {
    concepts,
    options: concepts.map((concept, index) =>
      footageVoOption(concept, index, clips, ratio, poster),
    ),
    meta,
    nudged,
  };
}
