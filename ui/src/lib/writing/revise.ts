// The `revise` step: one storyboard scene changed by the creator's instruction. Only the scene's
// fields and an optional word span change the video; code finds the words, keeps the pictures,
// and answers honestly when the scene did not change the way it was asked to.
import { thAi } from "../../i18n/thAi";
import type { JsonTaskMeta } from "../ai/runner";
import { sanitizePromptText } from "../ai/sanitize";
import { schema, type RefineProblem } from "../ai/schema";
import {
  createPlanner,
  type CutOptions,
  type PlanScene,
  type TranscriptMap,
  type WordSpan,
} from "../cut";
import type { Phrase } from "../thai";
import { packedTranscripts, type SpeechClip } from "../story/stories";
import { PHRASE_RULES } from "../story/stepTasks";
import { runStep, type StepOptions } from "./common";
import { aiSceneFields } from "./sceneSchema";

export const REVISE_TASK = { id: "revise", version: 5 } as const;

export interface ReviseRequest {
  context: string;
  scene: PlanScene;
  instruction: string;
  /** The scene's chat so far. */
  history?: readonly { from: "user" | "ai"; text: string }[];
  footage: readonly SpeechClip[];
  transcripts: TranscriptMap;
  options: CutOptions;
}

export interface ReviseResult {
  scene: PlanScene;
  reply: string;
  warnings: string[];
  usage: JsonTaskMeta;
}

export const REVISE_INSTRUCTIONS = [
  "Change ONE storyboard scene the way the creator asks. Keep its id and change only what is asked.",
  "- keepPhraseIds: whole phrases from the list. To keep only part of a phrase, also return keepWords {from, to}: the first and last words to keep, copied exactly as spoken.",
  "- Only the scene's fields and keepWords change the video: the note is not read, and the reply must not claim a change that is not in the JSON.",
  "- captionHighlights and b-roll keywords must be words spoken in the scene.",
  "- reply: one or two short Thai sentences to the creator.",
  "",
  PHRASE_RULES,
].join("\n");

const sceneShape = schema.object(aiSceneFields);

function sceneForPrompt(scene: PlanScene): Record<string, unknown> {
  const clean = (text: unknown, limit: number) => sanitizePromptText(text, limit);
  return {
    id: scene.id,
    beat: clean(scene.beat, 40),
    ...(scene.kind ? { kind: scene.kind } : {}),
    keepPhraseIds: scene.keepPhraseIds,
    captionHighlights: (scene.captionHighlights ?? []).map((word) => clean(word, 40)),
    broll: (scene.broll ?? []).map((idea) => ({
      keyword: clean(idea.keyword, 60),
      query: clean(idea.query ?? "", 80),
    })),
    ...(scene.onScreenText ? { onScreenText: clean(scene.onScreenText, 60) } : {}),
    ...(scene.note ? { note: clean(scene.note, 300) } : {}),
  };
}

export function reviseUserMessage(request: ReviseRequest): string {
  const history = (request.history ?? []).slice(-6);
  return [
    "Current scene (JSON):",
    JSON.stringify(sceneForPrompt(request.scene)),
    ...(history.length > 0
      ? [
          "Earlier messages about this scene:",
          ...history.map(
            (message) =>
              `${message.from === "user" ? "Creator" : "AI"}: ${sanitizePromptText(message.text, 400)}`,
          ),
        ]
      : []),
    `Instruction: ${sanitizePromptText(request.instruction, 500)}`,
    "Transcript phrases available:",
    packedTranscripts(request.footage),
  ].join("\n");
}

const bareWord = (text: string): string =>
  text.toLowerCase().replace(/[\s"'“”‘’«».,!?;:()[\]{}…\-–—]/gu, "");

/** The word span from the first word of `from` to the last word of `to`, in the phrases' words. */
export function findWordSpan(
  keep: { from: string; to: string },
  phrases: readonly Phrase[],
  transcripts: TranscriptMap,
): WordSpan | undefined {
  const from = bareWord(keep.from);
  const to = bareWord(keep.to);
  if (from === "" || to === "") return undefined;
  for (const phrase of phrases) {
    const words = transcripts[phrase.sourceId]?.words;
    if (!words) continue;
    // The words of the phrases of this source, from this phrase on, as one bare text.
    const ofSource = phrases.filter(
      (p) => p.sourceId === phrase.sourceId && p.start >= phrase.start,
    );
    let text = "";
    const owner: number[] = [];
    for (const p of ofSource) {
      for (let w = p.firstWord; w <= p.lastWord && w < words.length; w += 1) {
        const bare = bareWord(words[w]!.text);
        text += bare;
        for (let k = 0; k < bare.length; k += 1) owner.push(w);
      }
    }
    const at = text.indexOf(from);
    if (at !== 0 && !(at > 0 && owner[at - 1] !== owner[at])) continue;
    const end = text.indexOf(to, at + from.length - Math.min(from.length, to.length));
    if (end === -1) continue;
    const last = owner[end + to.length - 1];
    if (last === undefined) continue;
    return { sourceId: phrase.sourceId, firstWord: owner[at]!, lastWord: last };
  }
  return undefined;
}

const SHORTER = /เหลือ|สั้นลง|ย่อ|ตัด.{0,12}(?:ประโยค|ช่วง|ฉาก|วิ)|\btrim\b|\bshorten\b/iu;

/** The instruction asks for a shorter scene. */
export const asksShorterScene = (instruction: string): boolean => SHORTER.test(instruction);

const round1 = (value: number): number => Math.round(value * 10) / 10;

const sameList = (a: readonly string[] = [], b: readonly string[] = []): boolean =>
  a.length === b.length && a.every((value, i) => value === b[i]);

/** The output tokens the cost estimate expects of one scene revision. */
export const REVISE_EXPECTED_OUTPUT = 350;

/** The request that revises the scene. */
export function reviseSceneStep(request: ReviseRequest) {
  const phrases = request.footage.flatMap((clip) => clip.phrases);
  const byId = new Map(phrases.map((phrase) => [phrase.id, phrase]));
  const old = request.scene;
  const checker = schema.refine(
    schema.object({
      scene: sceneShape,
      keepWords: schema.optional(
        schema.object({ from: schema.string({ min: 1 }), to: schema.string({ min: 1 }) }),
      ),
      reply: schema.string({ min: 1, max: 400, fit: true }),
    }),
    (answer) => {
      const problems: RefineProblem[] = [];
      if (answer.scene.id !== old.id)
        problems.push({ at: ".scene.id", problem: `must stay "${old.id}"` });
      answer.scene.keepPhraseIds.forEach((id, j) => {
        if (!byId.has(id))
          problems.push({ at: `.scene.keepPhraseIds[${j}]`, problem: `unknown phrase id "${id}"` });
      });
      return problems;
    },
  );
  return {
    task: REVISE_TASK,
    instructions: REVISE_INSTRUCTIONS,
    context: request.context,
    user: reviseUserMessage(request),
    checker,
    maxTokens: 2000,
  };
}

export async function reviseScene(
  request: ReviseRequest,
  options: StepOptions = {},
): Promise<ReviseResult> {
  const phrases = request.footage.flatMap((clip) => clip.phrases);
  const byId = new Map(phrases.map((phrase) => [phrase.id, phrase]));
  const old = request.scene;
  const result = await runStep(reviseSceneStep(request), options);
  const answer = result.value;
  const notes: string[] = [];
  const scene: PlanScene = {
    ...old,
    beat: answer.scene.beat,
    ...(answer.scene.kind ? { kind: answer.scene.kind } : {}),
    keepPhraseIds: [...answer.scene.keepPhraseIds],
    captionHighlights: [...(answer.scene.captionHighlights ?? [])],
    broll: (answer.scene.broll ?? []).map((idea) => ({ ...idea })),
  };
  if (answer.scene.onScreenText) scene.onScreenText = answer.scene.onScreenText;
  else delete scene.onScreenText;
  if (answer.scene.note) scene.note = answer.scene.note;
  const phrasesChanged = !sameList(old.keepPhraseIds, scene.keepPhraseIds);
  if (phrasesChanged) delete scene.wordSpan;

  if (answer.keepWords) {
    const inNew = scene.keepPhraseIds.map((id) => byId.get(id)).filter((p): p is Phrase => !!p);
    const inOld = old.keepPhraseIds.map((id) => byId.get(id)).filter((p): p is Phrase => !!p);
    const span =
      findWordSpan(answer.keepWords, inNew, request.transcripts) ??
      findWordSpan(answer.keepWords, inOld, request.transcripts);
    if (span) {
      scene.wordSpan = span;
      scene.keepPhraseIds = phrases
        .filter(
          (phrase) =>
            phrase.sourceId === span.sourceId &&
            phrase.lastWord >= span.firstWord &&
            phrase.firstWord <= span.lastWord,
        )
        .map((phrase) => phrase.id);
    } else {
      notes.push(thAi.revise.wordsNotFound(answer.keepWords.from, answer.keepWords.to));
    }
  }

  const warnings: string[] = [];
  const spoken = bareWord(scene.keepPhraseIds.map((id) => byId.get(id)?.text ?? "").join(""));
  scene.captionHighlights = (scene.captionHighlights ?? []).filter((word) => {
    if (spoken.includes(bareWord(word))) return true;
    warnings.push(thAi.storyboard.highlightMissing(scene.beat, word));
    return false;
  });

  const planner = createPlanner({
    phrases,
    transcripts: request.transcripts,
    options: request.options,
    broll: false,
  });
  const before = planner.plan([old]).totalSec;
  const after = planner.plan([scene]).totalSec;
  const unchanged =
    !phrasesChanged &&
    JSON.stringify(old.wordSpan ?? null) === JSON.stringify(scene.wordSpan ?? null) &&
    old.beat === scene.beat &&
    (old.onScreenText ?? "") === (scene.onScreenText ?? "") &&
    sameList(old.captionHighlights, scene.captionHighlights) &&
    sameList(
      (old.broll ?? []).map((idea) => idea.keyword),
      (scene.broll ?? []).map((idea) => idea.keyword),
    );
  let reply: string;
  if (asksShorterScene(request.instruction) && after > before - 0.05) {
    reply = [thAi.revise.notShorter(round1(after)), ...notes].join(" · ") + thAi.revise.shorterTip;
  } else {
    reply = [unchanged ? `${thAi.revise.unchanged}${answer.reply}` : answer.reply, ...notes].join(
      " · ",
    );
    if (Math.abs(after - before) >= 0.5)
      reply += ` · ${thAi.revise.lengthChange(round1(before), round1(after))}`;
  }
  return { scene, reply, warnings, usage: result.meta };
}
