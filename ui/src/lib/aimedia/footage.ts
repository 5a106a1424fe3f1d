// The AI's look at the creator's footage: a summary of each speech clip (`footage`: what is said,
// the clean takes, the problems) and a description of each picture-only clip from its frames
// (`describe`, one clip per call, three at a time, with time limits and one retry).
import { isErrorRecord, pageError, type PageError } from "../../bridge";
import { thAi } from "../../i18n/thAi";
import type { JsonTaskMeta } from "../ai/runner";
import { sanitizePromptText } from "../ai/sanitize";
import { schema, type Infer, type RefineProblem } from "../ai/schema";
import { findFillers, findRedoMarker, findRetakes, type RetakeGroup } from "../thai";
import { SHOTS, type Shot } from "../story/pictures";
import { packedTranscripts, type SpeechClip } from "../story/stories";
import { RETAKES_BLOCK } from "../story/guidance";
import { runStep, type StepOptions } from "../writing/common";

export const FOOTAGE_TASK = { id: "footage", version: 4 } as const;
export const DESCRIBE_TASK = { id: "describe", version: 1 } as const;

// ---------------------------------------------------------------------------------------------
// footage

export interface ClipAnalysis {
  sourceId: string;
  retakes: RetakeGroup[];
  notes: string[];
}

export interface ClipSummary {
  sourceId: string;
  summary: string;
  bestTakePhraseIds: string[];
  issues: string[];
  beatHint?: string;
}

/** What code notices in a clip before the AI reads it. */
export function machineNotes(clip: SpeechClip, fillers?: readonly string[]): ClipAnalysis {
  const retakes = findRetakes(clip.phrases, fillers ? { fillers } : {}).groups;
  const notes: string[] = [];
  for (const group of retakes) {
    notes.push(`repeated line (${group.phraseIds.join(", ")}): clean take ${group.keepId}`);
  }
  const fillerCount = clip.phrases.reduce(
    (sum, phrase) => sum + findFillers(phrase.text, fillers ? { fillers } : {}).length,
    0,
  );
  if (fillerCount > 0) notes.push(`${fillerCount} filler word(s)`);
  for (const phrase of clip.phrases) {
    if (findRedoMarker(phrase.text)) notes.push(`${phrase.id} asks to redo a line`);
  }
  return { sourceId: clip.sourceId, retakes, notes };
}

export const FOOTAGE_INSTRUCTIONS = [
  "Summarise each speech clip for the editor. One entry per clip, every clip id once.",
  "- summary: 1–2 Thai sentences on what is said or shown and how usable it is.",
  "- bestTakePhraseIds: the CLEAN TAKE of each line said more than once (phrase ids copied exactly).",
  '- issues: short Thai notes — false starts, stumbles, long pauses, fillers, cut-off words, "เดี๋ยวเอาใหม่".',
  "- beatHint: optional, where the clip fits in a story (hook, point, case, closer).",
  "- The machine notes are measured by the app: trust them unless the text clearly says otherwise.",
  "",
  RETAKES_BLOCK,
].join("\n");

export interface FootageRequest {
  context: string;
  clips: readonly SpeechClip[];
  fillers?: readonly string[];
}

export function footageUserMessage(
  request: FootageRequest,
  analyses: readonly ClipAnalysis[],
): string {
  return [
    `Clips: ${request.clips.map((clip) => clip.sourceId).join(", ")}`,
    "Machine notes:",
    ...request.clips.flatMap((clip, i) => {
      const notes = analyses[i]!.notes;
      const head = `${clip.sourceId} (${sanitizePromptText(clip.name, 80)}):`;
      return notes.length > 0
        ? [head, ...notes.map((note) => `  - ${note}`)]
        : [`${head} no notes`];
    }),
    "Transcripts:",
    packedTranscripts(request.clips, request.fillers),
  ].join("\n");
}

export async function summarizeFootage(
  request: FootageRequest,
  options: StepOptions = {},
): Promise<{ clips: ClipSummary[]; analyses: ClipAnalysis[]; usage: JsonTaskMeta }> {
  const analyses = request.clips.map((clip) => machineNotes(clip, request.fillers));
  const sourceOf = new Map<string, string>();
  for (const clip of request.clips)
    for (const phrase of clip.phrases) sourceOf.set(phrase.id, clip.sourceId);
  const ids = request.clips.map((clip) => clip.sourceId);
  const checker = schema.refine(
    schema.object({
      clips: schema.list(
        schema.object({
          sourceId: schema.id(),
          summary: schema.string({ min: 1, max: 400, fit: true }),
          bestTakePhraseIds: schema.optional(schema.list(schema.id())),
          issues: schema.optional(schema.list(schema.string())),
          beatHint: schema.optional(schema.string()),
        }),
        { min: 1 },
      ),
    }),
    (answer) => {
      const problems: RefineProblem[] = [];
      const seen = new Set<string>();
      answer.clips.forEach((clip, i) => {
        if (!ids.includes(clip.sourceId)) {
          problems.push({
            at: `.clips[${i}].sourceId`,
            problem: `unknown clip "${clip.sourceId}"`,
          });
        } else if (seen.has(clip.sourceId)) {
          problems.push({
            at: `.clips[${i}].sourceId`,
            problem: `"${clip.sourceId}" listed twice`,
          });
        }
        seen.add(clip.sourceId);
        (clip.bestTakePhraseIds ?? []).forEach((id, j) => {
          if (sourceOf.get(id) !== clip.sourceId) {
            problems.push({
              at: `.clips[${i}].bestTakePhraseIds[${j}]`,
              problem: `"${id}" is not a phrase of ${clip.sourceId}`,
            });
          }
        });
      });
      for (const id of ids)
        if (!seen.has(id)) problems.push({ at: ".clips", problem: `missing clip "${id}"` });
      return problems;
    },
  );
  const result = await runStep(
    {
      task: FOOTAGE_TASK,
      instructions: FOOTAGE_INSTRUCTIONS,
      context: request.context,
      user: footageUserMessage(request, analyses),
      checker,
      maxTokens: 4000,
    },
    options,
  );
  const byId = new Map(result.value.clips.map((clip) => [clip.sourceId, clip]));
  const clips = ids.flatMap((id) => {
    const clip = byId.get(id);
    if (!clip) return [];
    return [
      {
        sourceId: id,
        summary: clip.summary,
        bestTakePhraseIds: clip.bestTakePhraseIds ?? [],
        issues: clip.issues ?? [],
        ...(clip.beatHint ? { beatHint: clip.beatHint } : {}),
      },
    ];
  });
  return { clips, analyses, usage: result.meta };
}

// ---------------------------------------------------------------------------------------------
// describe

export interface DescribeClip {
  id: string;
  name: string;
  durationSec: number;
  /** The poster, then filmstrip frames, as the model request takes images. */
  poster?: string;
  filmstrip?: readonly string[];
}

export interface ClipDescription {
  id: string;
  description: string;
  tags: string[];
  shot: Shot;
  usable: boolean;
}

export interface DescribeProgress {
  done: number;
  described: number;
  failed: number;
  total: number;
}

export interface DescribeOptions {
  onProgress?: (progress: DescribeProgress) => void;
  concurrency?: number;
  callTimeoutMs?: number;
  totalTimeoutMs?: number;
  clipRetries?: number;
  retryDelayMs?: number;
  signal?: AbortSignal;
  /** Replaces the model call (tests). */
  llm?: StepOptions["llm"];
}

export interface DescribeResult {
  clips: ClipDescription[];
  failed: string[];
  metas: JsonTaskMeta[];
  failReason?: string;
  expired: string[];
  stop?: { code: string; message: string };
}

/** The pictures a clip is described from: the poster, then three filmstrip frames. */
export function describePictures(clip: DescribeClip): string[] {
  const strip = clip.filmstrip ?? [];
  const frames = strip.length >= 6 ? [strip[0]!, strip[3]!, strip[5]!] : strip.slice(0, 3);
  return [...(clip.poster ? [clip.poster] : []), ...frames];
}

/** "{n} นาที" from a minute up, else "{n} วินาที" (at least 1). */
export function durationText(ms: number): string {
  const seconds = Math.max(1, Math.round(ms / 1000));
  return seconds >= 60
    ? thAi.describe.minutes(Math.round(seconds / 60))
    : thAi.describe.seconds(seconds);
}

export const DESCRIBE_INSTRUCTIONS = [
  "Describe what each clip shows, for picking shots. One entry per clip.",
  "- description: one short Thai sentence (≤ 90 characters).",
  "- tags: 2–5 short Thai keywords.",
  `- shot: one of ${SHOTS.join(", ")}.`,
  "- usable: false only for black, totally blurred or empty frames.",
  "- Do not guess brand names or text you cannot read, and never identify people.",
].join("\n");

const describeShape = schema.object({
  clips: schema.list(
    schema.object({
      id: schema.id(),
      description: schema.string({ min: 1, max: 140, fit: true }),
      tags: schema.list(schema.string({ min: 1, max: 30, fit: true }), { max: 8 }),
      shot: schema.oneOf(SHOTS),
      usable: schema.boolean(),
    }),
    { min: 1 },
  ),
});

type DescribeAnswer = Infer<typeof describeShape>;

const ACCOUNT_PROBLEMS = new Set([
  "no_key",
  "unauthorized",
  "forbidden",
  "out_of_credit",
  "usage_limit",
  "not_logged_in",
  "login_expired",
  "cli_outdated",
  "not_installed",
  "browser",
]);

async function describeOne(
  clip: DescribeClip,
  context: string,
  options: DescribeOptions,
  signal: AbortSignal,
): Promise<{ description: ClipDescription; meta: JsonTaskMeta }> {
  const pictures = describePictures(clip);
  const line = `- ${clip.id} · ${sanitizePromptText(clip.name, 80)} · ${clip.durationSec.toFixed(1)}s · ${
    pictures.length > 0
      ? `pictures 1–${pictures.length}`
      : "no pictures (describe from the name, say so)"
  }`;
  const checker = schema.refine(describeShape, (answer: DescribeAnswer) => {
    const problems: RefineProblem[] = [];
    const seen = new Set<string>();
    answer.clips.forEach((entry, i) => {
      if (entry.id !== clip.id)
        problems.push({ at: `.clips[${i}].id`, problem: `unknown clip "${entry.id}"` });
      else if (seen.has(entry.id))
        problems.push({ at: `.clips[${i}].id`, problem: `"${entry.id}" listed twice` });
      seen.add(entry.id);
    });
    if (!seen.has(clip.id)) problems.push({ at: ".clips", problem: `missing clip "${clip.id}"` });
    return problems;
  });
  const result = await runStep(
    {
      task: DESCRIBE_TASK,
      instructions: DESCRIBE_INSTRUCTIONS,
      context,
      user: ["Clips:", line].join("\n"),
      checker,
      maxTokens: 260 + 300,
      images: pictures,
    },
    { signal, ...(options.llm ? { llm: options.llm } : {}) },
  );
  const entry = result.value.clips.find((c) => c.id === clip.id)!;
  return {
    description: {
      id: clip.id,
      description: entry.description,
      tags: entry.tags,
      shot: entry.shot,
      usable: entry.usable,
    },
    meta: result.meta,
  };
}

/** Races a promise against a time limit; the limit's abort stops the call behind it. */
function withTimeout<T>(
  run: (signal: AbortSignal) => Promise<T>,
  ms: number,
  outer: AbortSignal,
  error: () => PageError,
): Promise<T> {
  const controller = new AbortController();
  const onOuter = () => controller.abort();
  outer.addEventListener("abort", onOuter, { once: true });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(error());
    }, ms);
  });
  return Promise.race([run(controller.signal), limit]).finally(() => {
    clearTimeout(timer);
    outer.removeEventListener("abort", onOuter);
  });
}

function wait(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) return resolve();
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      signal.removeEventListener("abort", done);
      resolve();
    }
    signal.addEventListener("abort", done, { once: true });
  });
}

/**
 * Describes picture clips from their frames: one clip per call, a few at a time, each call and
 * the whole job under a time limit, a failed clip tried once more. Account problems stop the job
 * with a `stop` record; a cancellation or a model that cannot see pictures fails it.
 */
export async function describeClips(
  context: string,
  clips: readonly DescribeClip[],
  options: DescribeOptions = {},
): Promise<DescribeResult> {
  const concurrency = Math.max(1, options.concurrency ?? 3);
  const callTimeout = options.callTimeoutMs ?? 150_000;
  const totalTimeout = options.totalTimeoutMs ?? 600_000;
  const retries = options.clipRetries ?? 1;
  const retryDelay = options.retryDelayMs ?? 1500;
  const outer = options.signal;
  const job = new AbortController();
  const onOuter = () => job.abort();
  outer?.addEventListener("abort", onOuter, { once: true });
  let expiredAll = false;
  const total = setTimeout(() => {
    expiredAll = true;
    job.abort();
  }, totalTimeout);

  const described: ClipDescription[] = [];
  const failed: string[] = [];
  const expired: string[] = [];
  const metas: JsonTaskMeta[] = [];
  let lastError: { code: string; message: string } | undefined;
  let stop: { code: string; message: string } | undefined;
  let fatal: unknown;
  let done = 0;
  const report = () =>
    options.onProgress?.({
      done,
      described: described.length,
      failed: failed.length,
      total: clips.length,
    });

  let next = 0;
  const worker = async () => {
    while (next < clips.length && !job.signal.aborted && !stop && fatal === undefined) {
      const clip = clips[next]!;
      next += 1;
      let ok = false;
      for (let attempt = 0; attempt <= retries && !ok && !job.signal.aborted; attempt += 1) {
        if (attempt > 0) await wait(retryDelay, job.signal);
        if (job.signal.aborted) break;
        try {
          const result = await withTimeout(
            (signal) => describeOne(clip, context, options, signal),
            callTimeout,
            job.signal,
            () => pageError("timeout", thAi.describe.callTimeout(durationText(callTimeout))),
          );
          described.push(result.description);
          metas.push(result.meta);
          ok = true;
        } catch (error) {
          if (job.signal.aborted) break;
          const record = isErrorRecord(error)
            ? error
            : { code: "internal", message: errorMessage(error) };
          lastError = record;
          if (record.code === "cancelled" || record.code === "no_vision") {
            fatal = error;
            job.abort();
            break;
          }
          if (ACCOUNT_PROBLEMS.has(record.code)) {
            stop = { code: record.code, message: record.message };
            break;
          }
        }
      }
      if (!ok) {
        failed.push(clip.id);
        if (expiredAll) expired.push(clip.id);
      }
      done += 1;
      report();
    }
  };
  try {
    await Promise.all(Array.from({ length: Math.min(concurrency, clips.length) }, worker));
  } finally {
    clearTimeout(total);
    outer?.removeEventListener("abort", onOuter);
  }
  if (outer?.aborted) throw pageError("halted", thAi.describe.halted);
  if (fatal !== undefined) throw fatal;
  for (const clip of clips.slice(next)) {
    failed.push(clip.id);
    if (expiredAll) expired.push(clip.id);
  }
  const result: DescribeResult = { clips: described, failed, metas, expired };
  if (expiredAll) result.failReason = thAi.describe.totalTimeout(durationText(totalTimeout));
  else if (lastError) result.failReason = lastError.message;
  if (stop) result.stop = stop;
  else if (clips.length > 0 && failed.length > clips.length / 2) {
    result.stop = {
      code: lastError?.code ?? "internal",
      message: thAi.describe.mostFailed(
        failed.length,
        clips.length,
        result.failReason ?? thAi.describe.noAnswer,
      ),
    };
  }
  return result;
}

function errorMessage(error: unknown): string {
  return error instanceof Error && error.message ? error.message : thAi.describe.noAnswer;
}
