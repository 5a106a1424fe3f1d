// The `stories` task: two or three different stories the AI can cut from the creator's footage,
// each a list of beats made of the creator's own spoken phrases and picture clips. This file
// builds the request, checks the answer (the ids it copies must exist, each picture clip at most
// twice per concept) and asks once more, footage first, when the concepts leave most of the
// picture clips unused. Repairs and measures are in `storyRepair.ts`.
import { cancelledError, isErrorRecord } from "../../bridge";
import type { ModelMessage } from "../ai/calls";
import { buildSystemPrompt, promptVersionStamp, type TaskId } from "../ai/prompt";
import { runJsonTask, type JsonTaskMeta, type JsonTaskOptions } from "../ai/runner";
import { sanitizePromptText } from "../ai/sanitize";
import { schema, type RefineProblem } from "../ai/schema";
import type { Ratio, StoryOption } from "../project/types";
import {
  findFillers,
  findRetakes,
  packTranscripts,
  phraseEndings,
  type Phrase,
  type PhraseEnding,
} from "../thai";
import {
  CREATORS_BRIEF_BLOCK,
  FOOTAGE_FIRST_BLOCK,
  RETAKES_BLOCK,
  WHOLE_SENTENCES_BLOCK,
} from "./guidance";
import { HOOK_STYLES, type HookStyleId } from "./hookStyles";
import { catalogueLine, type PictureClip } from "./pictures";
import {
  answerShape,
  BEAT_KINDS,
  GAP_FILLS,
  type LengthTargets,
  type StoriesAnswer,
  type StoryBeat,
  type StoryConcept,
  type StoryGap,
} from "./storyShapes";
import {
  repairConcept,
  storyOption,
  type OptionContext,
  type RepairContext,
  type RepairedConcept,
} from "./storyRepair";
import { clipUsage, leavesMostUnused, overusedClips } from "./clipUsage";

export const STORIES_TASK: TaskId = { id: "stories", version: 13 };

export { BEAT_KINDS, GAP_FILLS };
export type { LengthTargets, StoriesAnswer, StoryBeat, StoryConcept, StoryGap };

export interface SpeechClip {
  sourceId: string;
  name: string;
  /** The clip's phrases in time order. */
  phrases: readonly Phrase[];
  durationSec?: number;
  summary?: { summary: string; bestTakePhraseIds?: readonly string[]; issues?: readonly string[] };
}

export interface StoriesRequest {
  footage: readonly SpeechClip[];
  visuals: readonly PictureClip[];
  structure?: readonly { label: string; kind: string; durationSec: number }[];
  script?: readonly { label: string; text: string }[];
  /** Seconds; absent when the AI decides. */
  targetSec?: number;
  /** The story must follow the creator's script. */
  fromScript?: boolean;
  /** What the creator asked for, when they asked for something specific. */
  ask?: string;
  count?: number;
  totalClips?: number;
  coldOpen?: boolean;
  hookStyle?: HookStyleId;
  /** The channel context (with editing rules and the creator's brief). */
  context: string;
  /** The channel's filler words, for the retake analysis. */
  fillers?: readonly string[];
}

/** How many concepts to ask for: at most 2 from a short talk without any picture clip. */
export function conceptCount(
  request: Pick<StoriesRequest, "count" | "footage" | "visuals">,
): number {
  const asked = Math.max(1, Math.min(3, Math.round(request.count ?? 3)));
  return speechSeconds(request.footage) < 25 && request.visuals.length === 0
    ? Math.min(2, asked)
    : asked;
}

/** One concept per point of the talk, when nothing else leads the story. */
export function splitByTopic(request: Pick<StoriesRequest, "fromScript" | "ask">): boolean {
  return !request.fromScript && !(request.ask && request.ask.trim() !== "");
}

export function speechSeconds(footage: readonly SpeechClip[]): number {
  return footage.reduce(
    (sum, clip) => sum + clip.phrases.reduce((s, p) => s + Math.max(0, p.end - p.start), 0),
    0,
  );
}

/** The length of each kind of concept, whole seconds, at least 1. */
export function lengthTargets(
  request: Pick<StoriesRequest, "footage" | "targetSec" | "fromScript">,
): LengthTargets {
  const s = speechSeconds(request.footage);
  const t =
    request.targetSec !== undefined && request.targetSec > 0 ? request.targetSec : undefined;
  const whole = (value: number): number => Math.max(1, Math.round(value));
  if (request.fromScript) {
    const target = t ?? Math.min(60, s);
    const follow = s > 0 ? s : target;
    return {
      follow: whole(follow),
      short: whole(Math.min(follow, Math.max(15, 0.6 * target))),
      story: whole(follow),
    };
  }
  const a = Math.min(t ?? 60, s);
  return {
    follow: whole(a),
    short: whole(Math.min(a, Math.max(15, 0.6 * a))),
    story: whole(Math.min(s, a + Math.min(10, 0.15 * a))),
  };
}

export const STORIES_INSTRUCTIONS = [
  "Propose different story concepts that can be cut from this footage. Each concept is an ordered list of beats; each beat lists the transcript phrase ids to use, in play order, and the creator's picture-only clips it shows.",
  "- Make the concepts genuinely different, the way the request says (by topic, or by approach). Use the structure archetype when it fits: HOOK → POINTS → CLOSER, PROBLEM → SOLUTION → RESULT, QUESTION → ANSWER, BEFORE → PROCESS → AFTER, or invent one.",
  '- Use the CLEAN TAKE of a repeated line (see the retake rules below), never two takes of the same line. Skip phrases that are only "let me redo that".',
  "- The hook must be a clean, complete sentence or a strong picture: never open with a stumbled, abandoned or false-start take.",
  "- Each concept has its OWN length (listed in the request): sum of its chosen phrase durations (+ ~3 s per montage shot) ≈ that length (±15%). Phrase times are in the transcript. A short concept really is short: pick only the strongest whole sentences, never nearly the whole clip. Code cuts a concept that runs over by dropping its weakest sentences.",
  "- kind: short Thai label (the approach or the point, as the request says). title ≤ 40 chars, shortTitle ≤ 18 chars.",
  "- beats[].kind: one of hook, point, case, closer, problem, solution, result, question, answer.",
  '- beats[].visuals: picture-only clips [V id] for this beat, in play order — mode "cutaway" = cut in for a few seconds over the speech; mode "main" = the picture of the whole beat while the speech plays underneath. A beat with visuals and NO phraseIds is a montage: the clips play one after another with their own sound (good for a hook, a process, a before/after).',
  '- Use each picture clip at most twice per concept; prefer variety. Clips marked "guessed from the file, not seen" may still be used — place them where any shot of the product/place fits.',
  "- skippedClips: picture clips you leave out on purpose, each with a short Thai reason (off-topic, unusable). [] or omit when you use them all.",
  "- gaps: parts the footage cannot show at all, with a Thai suggestion and fill = own | text | voiceover | stock | reshoot (the first that works, in that order). [] when covered. Do not add a beat without phrases or visuals for them.",
  '- beats[].note and gaps[].suggestion are read by the creator: plain Thai, 1–2 short sentences about what this part shows or does (quote a few spoken words if useful). NEVER write phrase ids, clip ids or "#" numbers there — ids belong only in phraseIds / visuals.',
  'Copy phrase ids ([sourceId#n]) and clip ids ([V id] → "id") exactly. Do not invent ids.',
  "",
  CREATORS_BRIEF_BLOCK,
  "",
  FOOTAGE_FIRST_BLOCK,
  "",
  RETAKES_BLOCK,
  "",
  WHOLE_SENTENCES_BLOCK,
].join("\n");

/** The picture clips a concept shows, each once, in first-use order. */
export function conceptClips(concept: Pick<StoryConcept, "beats">): string[] {
  const ids: string[] = [];
  for (const beat of concept.beats)
    for (const visual of beat.visuals ?? [])
      if (!ids.includes(visual.clipId)) ids.push(visual.clipId);
  return ids;
}

/** The answer's checker, with the rules that depend on this request's ids. */
export function storiesSchema(options: {
  count: number;
  byTopic: boolean;
  phraseIds: ReadonlySet<string>;
  clipIds: ReadonlySet<string>;
}) {
  return schema.refine(answerShape, (answer) => {
    const problems: RefineProblem[] = [];
    const concepts = answer.concepts;
    if (concepts.length > options.count) {
      problems.push({ at: ".concepts", problem: `expected at most ${options.count} concepts` });
    }
    if (concepts.length < 2 && !options.byTopic) {
      problems.push({ at: ".concepts", problem: "expected at least 2 items" });
    }
    const seen = new Set<string>();
    concepts.forEach((concept, i) => {
      const at = `.concepts[${i}]`;
      if (seen.has(concept.id))
        problems.push({ at: `${at}.id`, problem: `duplicate "${concept.id}"` });
      seen.add(concept.id);
      const uses = concept.beats.some(
        (beat) => beat.phraseIds.length > 0 || (beat.visuals ?? []).length > 0,
      );
      if (!uses) problems.push({ at, problem: "no beat uses any phrase or clip" });
      const clipUses = new Map<string, number>();
      concept.beats.forEach((beat, j) => {
        beat.phraseIds.forEach((id, k) => {
          if (!options.phraseIds.has(id)) {
            problems.push({
              at: `${at}.beats[${j}].phraseIds[${k}]`,
              problem: `unknown phrase id "${id}"`,
            });
          }
        });
        (beat.visuals ?? []).forEach((visual, k) => {
          if (!options.clipIds.has(visual.clipId)) {
            problems.push({
              at: `${at}.beats[${j}].visuals[${k}].clipId`,
              problem: `unknown visual clip "${visual.clipId}" (use a [V id] from the list)`,
            });
          }
          clipUses.set(visual.clipId, (clipUses.get(visual.clipId) ?? 0) + 1);
        });
      });
      problems.push(...overusedClips(clipUses, at, "visual clip"));
      (concept.skippedClips ?? []).forEach((skipped, k) => {
        if (!options.clipIds.has(skipped.clipId)) {
          problems.push({
            at: `${at}.skippedClips[${k}].clipId`,
            problem: `unknown visual clip "${skipped.clipId}"`,
          });
        }
      });
    });
    return problems;
  });
}

/**
 * The transcripts as the AI reads them: phrase ids, times, sentence marks and retake notes, and
 * with `fillerHints` the filler words heard in each phrase.
 */
export function packedTranscripts(
  footage: readonly SpeechClip[],
  fillers?: readonly string[],
  options: { fillerHints?: boolean } = {},
): string {
  const all = footage.flatMap((clip) => clip.phrases);
  const notes: Record<string, string> = { ...findRetakes(all, fillers ? { fillers } : {}).notes };
  if (options.fillerHints) {
    for (const phrase of all) {
      const found = [
        ...new Set(findFillers(phrase.text, fillers ? { fillers } : {}).map((m) => m.text)),
      ];
      if (found.length === 0) continue;
      const hint = `fillers: ${found.map((word) => sanitizePromptText(word, 20)).join(", ")}`;
      notes[phrase.id] = notes[phrase.id] ? `${notes[phrase.id]} · ${hint}` : hint;
    }
  }
  return packTranscripts(
    footage.map((clip) => {
      const phrases = clip.phrases.map((p) => ({ ...p, text: sanitizePromptText(p.text) }));
      const end = phrases.length > 0 ? phrases[phrases.length - 1]!.end : 0;
      return {
        title: sanitizePromptText(`${clip.sourceId} ${clip.name}`, 100),
        durationSec: clip.durationSec ?? end,
        phrases,
        endings: phraseEndings(clip.phrases),
        notes,
      };
    }),
  );
}

/** The user message of the task (lines in a fixed order, empty ones left out). */
export function storiesUserMessage(request: StoriesRequest): string {
  const count = conceptCount(request);
  const byTopic = splitByTopic(request);
  const targets = lengthTargets(request);
  const t =
    request.targetSec !== undefined && request.targetSec > 0 ? request.targetSec : undefined;
  const lines: string[] = [];
  lines.push(
    byTopic ? `Concepts wanted: one per point, at most ${count}` : `Concepts wanted: ${count}`,
  );
  const ask = sanitizePromptText(request.ask ?? "", 300);
  if (ask !== "") lines.push(`The creator asks for (data from the creator): "${ask}"`);
  if (request.fromScript) {
    lines.push(
      `Target length: set by the creator's own script (about ${t ?? targets.follow} s read aloud; acted lines run longer). "ตามสคริปต์" keeps every scripted line in the script's order — never shorten it to a short-form length.`,
    );
  } else {
    lines.push(
      t !== undefined
        ? `Target length: ${t} s`
        : "Target length: AI decides — short-form, about 30–60 s, never longer",
    );
  }
  if (byTopic) {
    lines.push(
      "Split BY TOPIC:",
      "1. First read ALL the transcripts end to end and list in `topics` every distinct point the creator makes, in Thai, one line each. A point stands alone as its own short video: its own hook, its own argument, its own payoff — not a sub-step, example or aside of another point. Long talks often make 2–3 points; a short clip often makes one.",
      `2. Then make one concept per point, the strongest point first (at most ${count}). Each concept tells ONLY its point: the sentences about it, plus shared set-up only when its hook needs it. No two concepts about the same point, and never the same point cut three ways.`,
      "3. When the footage makes only ONE point, return exactly ONE concept.",
      `- Length of each concept: about ${targets.follow || t || 60} s, or less when its point has less to say — never pad it with another point.`,
      '- kind: short Thai tag for the point (≤ 14 chars, e.g. "รีเช็คงาน", "สเกลทีม"). title: the point as a hook.',
    );
  } else {
    lines.push(
      "Length of each concept (in this order):",
      `1. "ตามสคริปต์" (follows the script / plan): about ${targets.follow} s`,
      `2. "สั้นกระชับ" (short & punchy — hook + the one key point + payoff): about ${targets.short} s`,
    );
    if (count >= 3) lines.push(`3. "เล่าเรื่อง" (story-driven): about ${targets.story} s`);
  }
  const style = request.hookStyle ?? "auto";
  if (style !== "auto") {
    const s = HOOK_STYLES[style];
    lines.push(
      `Hook style: ${s.name} — ${s.rule} The speech is the creator's real words: when a clean line in this style exists, open with it; never invent one.`,
    );
  }
  if (request.coldOpen) {
    lines.push(
      "Cold open: the app opens the clip with a copy of the strongest hook line (~3 s) that still plays again at its own place — it counts toward the target, so the beats should be about 3 s shorter. Make sure each concept contains one short, punchy, self-contained line that can open the clip.",
    );
  }
  const total = request.totalClips ?? request.footage.length + request.visuals.length;
  lines.push(`The creator imported ${total} clips for this video.`);
  const structure = request.structure ?? [];
  if (structure.length > 0) {
    lines.push("Channel structure template:");
    for (const beat of structure) {
      lines.push(
        `- ${sanitizePromptText(beat.label, 60)} (${sanitizePromptText(beat.kind, 20)}, ${Math.round(beat.durationSec)}s)`,
      );
    }
  }
  const script = (request.script ?? []).filter((line) => line.text.trim() !== "");
  if (script.length > 0) {
    lines.push("Planned script (may be followed loosely):");
    for (const line of script) {
      lines.push(`- ${sanitizePromptText(line.label, 60)}: ${sanitizePromptText(line.text, 1500)}`);
    }
  }
  const summaries = request.footage.filter((clip) => clip.summary?.summary);
  if (summaries.length > 0) {
    lines.push("Footage summaries:");
    for (const clip of summaries) {
      const summary = clip.summary!;
      const best = (summary.bestTakePhraseIds ?? []).map((id) => sanitizePromptText(id, 40));
      const issues = (summary.issues ?? []).map((issue) => sanitizePromptText(issue, 120));
      lines.push(
        `- ${sanitizePromptText(clip.sourceId, 64)}: ${sanitizePromptText(summary.summary, 400)}${best.length > 0 ? ` (best take: ${best.join(", ")})` : ""}${issues.length > 0 ? ` · issues: ${issues.join("; ")}` : ""}`,
      );
    }
  }
  if (request.visuals.length > 0) {
    lines.push("Picture-only clips (no speech — use them as the pictures of the story):");
    for (const clip of request.visuals) lines.push(catalogueLine(clip));
  }
  lines.push("Transcripts (clips with speech):");
  const speaking = request.footage.filter((clip) => clip.phrases.length > 0);
  lines.push(
    speaking.length > 0 ? packedTranscripts(speaking, request.fillers) : "(no speech in any clip)",
  );
  return lines.filter((line) => line !== "").join("\n");
}

/** Clips of a concept still unused, counting only clips not skipped with a reason. */
const unusedClips = (concept: StoryConcept, clipIds: readonly string[]) =>
  clipUsage(concept, conceptClips(concept), clipIds);

/** Whether some concept leaves most of the picture clips it could use unused. */
export function needsFootageFirst(
  concepts: readonly StoryConcept[],
  clipIds: readonly string[],
): boolean {
  if (clipIds.length < 2) return false;
  return concepts.some((concept) => leavesMostUnused(unusedClips(concept, clipIds)));
}

export function footageFirstMessage(
  concepts: readonly StoryConcept[],
  clipIds: readonly string[],
  targetSec?: number,
): string {
  const parts = [
    "Footage first: the creator shot these clips for this video, but your concepts leave most of the picture-only clips [V …] unused.",
    ...concepts.map((concept) => {
      const { open, used, unused } = unusedClips(concept, clipIds);
      return `- ${concept.id}: uses ${used.length} of ${open.length} picture clips; not used yet: ${unused.length > 0 ? unused.join(", ") : "—"}`;
    }),
    "Rewrite the concepts so each one uses at least half of the clips that fit its story (cutaways over the speech, the picture of a beat, a montage / hook) — order and pace the shots so they tell the story.",
    "Only leave a clip out when it really does not fit, and list it in skippedClips with a short reason. No reshoot suggestions for parts the clips can show.",
    `Keep each concept at the target length (${targetSec !== undefined && targetSec > 0 ? `${targetSec} s` : "short-form"}): add clips as cutaways over the speech or "main" pictures of a beat, and when you add a montage beat, drop as much of the weakest speech.`,
    "Return the full result as ONE JSON object, same schema.",
  ];
  return parts.join(" ");
}

const totalClipUse = (concepts: readonly StoryConcept[]): number =>
  concepts.reduce((sum, concept) => sum + conceptClips(concept).length, 0);

export interface StoriesAnswerResult {
  answer: StoriesAnswer;
  meta: JsonTaskMeta;
  /** The footage-first round ran. */
  nudged: boolean;
}

export type StoriesRunOptions = Omit<JsonTaskOptions, "retries">;

/** The model request of the task, its checker and the stamp of its prompt version. */
export function storiesRequest(request: StoriesRequest) {
  const count = conceptCount(request);
  const byTopic = splitByTopic(request);
  const checker = storiesSchema({
    count,
    byTopic,
    phraseIds: new Set(request.footage.flatMap((clip) => clip.phrases.map((p) => p.id))),
    clipIds: new Set(request.visuals.map((clip) => clip.id)),
  });
  const system = buildSystemPrompt({
    taskId: STORIES_TASK.id,
    instructions: STORIES_INSTRUCTIONS,
    context: request.context,
    schema: checker.describe(),
  });
  const messages: ModelMessage[] = [{ role: "user", content: storiesUserMessage(request) }];
  return {
    model: {
      system,
      messages,
      maxTokens: 6000 + 40 * request.visuals.length,
      json: true,
    },
    checker,
    promptVersion: promptVersionStamp(STORIES_TASK),
    count,
    byTopic,
  };
}

/** The output tokens the local cost estimate expects of the task (before thinking). */
export function storiesExpectedOutput(request: StoriesRequest): number {
  return 450 * conceptCount(request) + 30 * request.visuals.length;
}

/**
 * Asks for the concepts; when they leave most picture clips unused, asks once more footage
 * first and keeps the answer that uses more of them. Only a cancellation fails that round.
 */
export async function askStories(
  request: StoriesRequest,
  options: StoriesRunOptions = {},
): Promise<StoriesAnswerResult> {
  const { model, checker, promptVersion } = storiesRequest(request);
  const first = await runJsonTask(model, checker, promptVersion, options);
  const clipIds = request.visuals.map((clip) => clip.id);
  if (!needsFootageFirst(first.value.concepts, clipIds)) {
    return { answer: first.value, meta: first.meta, nudged: false };
  }
  try {
    const second = await runJsonTask(
      {
        ...model,
        messages: [
          ...model.messages,
          { role: "assistant", content: JSON.stringify(first.value) },
          {
            role: "user",
            content: footageFirstMessage(first.value.concepts, clipIds, request.targetSec),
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
    const better = totalClipUse(second.value.concepts) > totalClipUse(first.value.concepts);
    return { answer: better ? second.value : first.value, meta, nudged: true };
  } catch (error) {
    if (options.signal?.aborted || (isErrorRecord(error) && error.code === "cancelled")) {
      throw cancelledError();
    }
    return { answer: first.value, meta: first.meta, nudged: true };
  }
}

// ---------------------------------------------------------------------------------------------
// The whole step: ask, repair, measure, and make the story options

export interface ProposeOptions extends StoriesRunOptions {
  /** The file name of a clip (speech or pictures), for shot labels. */
  clipName?: (clipId: string) => string | undefined;
  poster?: (clipId: string) => string | undefined;
  /** The brief's ratio, given to the first option. */
  ratio?: Ratio;
}

export interface ProposedStories {
  concepts: RepairedConcept[];
  options: StoryOption[];
  topics: string[];
  meta: JsonTaskMeta;
  nudged: boolean;
}

/** The `stories` task end to end: the options the story step shows, best first. */
export async function proposeConcepts(
  request: StoriesRequest,
  options: ProposeOptions = {},
): Promise<ProposedStories> {
  const { clipName, poster, ratio, ...run } = options;
  const { answer, meta, nudged } = await askStories(request, run);
  const all = request.footage.flatMap((clip) => clip.phrases);
  const phrases = new Map(all.map((phrase) => [phrase.id, phrase]));
  const endings = new Map<string, PhraseEnding>();
  for (const clip of request.footage)
    for (const [id, ending] of phraseEndings(clip.phrases)) endings.set(id, ending);
  const ctx: RepairContext = {
    phrases,
    endings,
    retakes: findRetakes(all, request.fillers ? { fillers: request.fillers } : {}).groups,
    visuals: new Map(request.visuals.map((clip) => [clip.id, clip])),
    byTopic: splitByTopic(request),
    targets: lengthTargets(request),
    ...(request.totalClips !== undefined ? { totalClips: request.totalClips } : {}),
  };
  const names = new Map<string, string>([
    ...request.footage.map((clip) => [clip.sourceId, clip.name] as const),
    ...request.visuals.map((clip) => [clip.id, clip.name] as const),
  ]);
  const optionCtx: OptionContext = {
    phrases,
    clipName: (id) => clipName?.(id) ?? names.get(id),
    ...(poster ? { poster } : {}),
  };
  const concepts = answer.concepts.map((concept, index) => repairConcept(concept, index, ctx));
  return {
    concepts,
    options: concepts.map((concept, index) => storyOption(concept, index, optionCtx, ratio)),
    topics: answer.topics ?? [],
    meta,
    nudged,
  };
}
