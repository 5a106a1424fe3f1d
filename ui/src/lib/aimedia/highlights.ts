// The highlight finder for long recordings (live streams, podcasts, seminars): the transcript is
// read in parts (`highlights-scan`, two parts at a time), every candidate's edges are snapped to
// whole sentences and its marks held to what code can see, and the best candidates are ranked
// once more (`highlights`). Overlapping segments keep the better one.
import { cancelledError, isErrorRecord } from "../../bridge";
import type { ModelRequest } from "../../bridge/llm";
import { thAi } from "../../i18n/thAi";
import { estimateTokens } from "../ai/cost";
import { promptVersionStamp } from "../ai/prompt";
import { runJsonTask, type JsonTaskMeta, type JsonTaskOptions } from "../ai/runner";
import { sanitizePromptText } from "../ai/sanitize";
import { schema, type RefineProblem } from "../ai/schema";
import { formatMss } from "../project/beats";
import type { Highlight } from "../project/types";
import { endingMark, phraseEndings, type Phrase, type PhraseEnding } from "../thai";
import { readPartialJson } from "../writing/partialJson";
import { stepModelRequest } from "../writing/common";
import { cutToLimit } from "../thai/graphemes";

export const HIGHLIGHTS_SCAN_TASK = { id: "highlights-scan", version: 4 } as const;
export const HIGHLIGHTS_TASK = { id: "highlights", version: 5 } as const;

export interface HighlightLength {
  minSec: number;
  maxSec: number;
  targetSec: number;
}

export interface HighlightsRequest {
  context: string;
  /** Every transcribed phrase, grouped by source, in time order. */
  phrases: readonly Phrase[];
  count: number;
  auto: boolean;
  length: HighlightLength;
  ask?: string;
}

export interface HighlightsProgress {
  /** Parts read so far, of all parts. */
  read: number;
  parts: number;
  found: number;
  /** The title of the candidate the model is writing. */
  writing?: string;
  ranking?: boolean;
}

export interface HighlightsOptions extends Omit<JsonTaskOptions, "onText" | "retries"> {
  onProgress?: (progress: HighlightsProgress) => void;
}

export interface HighlightsResult {
  highlights: Highlight[];
  candidates: Highlight[];
  chunks: number;
  warnings: string[];
  usage: { inputTokens: number; outputTokens: number; calls: number };
}

// ---------------------------------------------------------------------------------------------
// Parts

export interface TranscriptPart {
  sourceId: string;
  phrases: Phrase[];
  from: number;
  to: number;
}

const phraseLine = (phrase: Phrase, ending: PhraseEnding): string =>
  `[${phrase.id} ${Math.round(phrase.start)}] ${sanitizePromptText(phrase.text)}${endingMark(ending)}`;

/** The phrases cut into parts of at most a token budget, overlapping by some seconds. */
export function transcriptParts(phrases: readonly Phrase[], maxSec: number): TranscriptPart[] {
  const budget = Math.max(9000, 12 * maxSec);
  const overlap = Math.max(120, maxSec);
  const bySource = new Map<string, Phrase[]>();
  for (const phrase of phrases) {
    const list = bySource.get(phrase.sourceId) ?? [];
    list.push(phrase);
    bySource.set(phrase.sourceId, list);
  }
  const parts: TranscriptPart[] = [];
  for (const [sourceId, list] of bySource) {
    let start = 0;
    while (start < list.length) {
      let tokens = 0;
      let end = start;
      while (end < list.length) {
        const cost = estimateTokens(list[end]!.text) + 8;
        if (end > start && tokens + cost > budget) break;
        tokens += cost;
        end += 1;
      }
      const chunk = list.slice(start, end);
      parts.push({
        sourceId,
        phrases: chunk,
        from: chunk[0]!.start,
        to: chunk[chunk.length - 1]!.end,
      });
      if (end >= list.length) break;
      const restart = list[end - 1]!.end - overlap;
      let next = end;
      while (next > start + 1 && list[next - 1]!.start >= restart) next -= 1;
      start = Math.max(start + 1, next);
    }
  }
  return parts;
}

/** Candidates asked of each part. */
export function wantedPerPart(
  count: number,
  partSec: number,
  minSec: number,
  parts: number,
): number {
  return Math.max(
    1,
    Math.min(
      Math.max(6, Math.ceil(1.2 * count)),
      Math.floor(partSec / Math.max(1, minSec)),
      Math.max(2, Math.ceil((2 * count) / Math.max(1, parts)) + 1),
    ),
  );
}

// ---------------------------------------------------------------------------------------------
// Edges and marks

/** The phrases of each source in time order with their endings. */
class SourceIndex {
  readonly lists = new Map<string, Phrase[]>();
  readonly at = new Map<string, number>();
  readonly endings = new Map<string, PhraseEnding>();
  readonly #byId = new Map<string, Phrase>();

  constructor(phrases: readonly Phrase[]) {
    for (const phrase of phrases) {
      this.#byId.set(phrase.id, phrase);
      const list = this.lists.get(phrase.sourceId) ?? [];
      list.push(phrase);
      this.lists.set(phrase.sourceId, list);
    }
    for (const list of this.lists.values()) {
      list.sort((a, b) => a.start - b.start);
      list.forEach((phrase, index) => this.at.set(phrase.id, index));
      for (const [id, ending] of phraseEndings(list)) this.endings.set(id, ending);
    }
  }

  list(id: string): Phrase[] | undefined {
    const phrase = this.find(id);
    return phrase ? this.lists.get(phrase.sourceId) : undefined;
  }

  find(id: string): Phrase | undefined {
    return this.#byId.get(id);
  }
}

const PAUSE_SEC = 0.5;

/** Moves a segment's edges onto whole sentences, within the length limits. */
export function snapEdges(
  list: readonly Phrase[],
  a: number,
  b: number,
  endings: ReadonlyMap<string, PhraseEnding>,
  length: Pick<HighlightLength, "minSec" | "maxSec">,
): [number, number] {
  const f = (x: number, y: number) => list[y]!.end - list[x]!.start;
  const ending = (i: number) => endings.get(list[i]!.id) ?? "complete";
  while (b > a && f(a, b) > length.maxSec) b -= 1;
  while (b + 1 < list.length && f(a, b) < length.minSec && f(a, b + 1) <= length.maxSec) b += 1;

  const goodStart = (i: number) =>
    i === 0 || (list[i]!.start - list[i - 1]!.end >= PAUSE_SEC && ending(i - 1) !== "open");
  if (!goodStart(a)) {
    for (let shift = 1; shift <= 2 && a - shift >= 0; shift += 1) {
      if (goodStart(a - shift) && f(a - shift, b) <= length.maxSec) {
        a -= shift;
        break;
      }
    }
  }
  const goodEnd = (i: number) =>
    i === list.length - 1 ||
    (list[i + 1]!.start - list[i]!.end >= PAUSE_SEC && ending(i) !== "open");
  if (!goodEnd(b)) {
    let moved = false;
    for (let shift = 1; shift <= 2 && b + shift < list.length; shift += 1) {
      const next = b + shift;
      if (goodEnd(next) && f(a, next) <= length.maxSec && list[next]!.end - list[b]!.end <= 6) {
        b = next;
        moved = true;
        break;
      }
    }
    if (!moved) {
      for (let shift = 1; shift <= 2 && b - shift >= a; shift += 1) {
        if (goodEnd(b - shift) && f(a, b - shift) >= length.minSec) {
          b -= shift;
          break;
        }
      }
    }
  } else if (ending(b) === "weak" && b + 1 < list.length) {
    const next = b + 1;
    if (
      ending(next) === "complete" &&
      list[next]!.end - list[b]!.end <= 4 &&
      f(a, next) <= length.maxSec
    ) {
      b = next;
    }
  }
  return [a, b];
}

const BACK_REFERENCES = [
  "อย่างที่บอก",
  "อย่างที่เล่า",
  "อย่างที่พูด",
  "เมื่อกี้ที่พูด",
  "เมื่อกี้ที่บอก",
  "ที่พูดไปเมื่อกี้",
  "ที่บอกไปแล้ว",
  "ตามที่บอก",
  "ต่อจากเมื่อกี้",
  "as i said",
  "like i said",
  "as i mentioned",
  "as mentioned",
];

const bare = (text: string): string => text.toLowerCase().replace(/[\s"'“”]+/g, "");

export interface Marks {
  stop: number;
  content: number;
  engage: number;
}

/** Marks held to what code sees: a back-referencing opening or an unfinished ending caps at 5. */
export function capMarks(
  marks: Marks,
  opening: string,
  lastEnding: PhraseEnding,
): { marks: Marks; notes: string[] } {
  const out = { ...marks };
  const notes: string[] = [];
  const head = bare(opening).slice(0, 60);
  if (BACK_REFERENCES.some((phrase) => head.includes(bare(phrase))) && out.stop > 5) {
    out.stop = 5;
    notes.push(thAi.highlights.capBackReference);
  }
  if (lastEnding === "open" && out.content > 5) {
    out.content = 5;
    notes.push(thAi.highlights.capUnfinished);
  }
  return { marks: out, notes };
}

/**
 * The score of a segment: the weighted mean of its marks (stop 30, content 30, engage 20), no
 * more than 2 above the lower of stop and content, times 10, rounded.
 */
export function marksScore(marks: Marks): number {
  const clamp = (value: number) => Math.min(10, Math.max(1, value));
  const mean = (30 * clamp(marks.stop) + 30 * clamp(marks.content) + 20 * clamp(marks.engage)) / 80;
  return Math.round(10 * Math.min(mean, Math.min(clamp(marks.stop), clamp(marks.content)) + 2));
}

function overlapShare(a: Highlight, b: Highlight): number {
  if (a.sourceId !== b.sourceId) return 0;
  const overlap = Math.min(a.end, b.end) - Math.max(a.start, b.start);
  const shorter = Math.min(a.end - a.start, b.end - b.start);
  return overlap > 0 && shorter > 0 ? overlap / shorter : 0;
}

/** Drops every candidate that overlaps a better one by `share` of the shorter. */
export function dropOverlaps(candidates: readonly Highlight[], share: number): Highlight[] {
  const better = (a: Highlight, b: Highlight) =>
    a.score > b.score || (a.score === b.score && a.start < b.start);
  return candidates.filter(
    (candidate) =>
      !candidates.some(
        (other) =>
          other !== candidate &&
          overlapShare(candidate, other) >= share &&
          better(other, candidate),
      ),
  );
}

// ---------------------------------------------------------------------------------------------
// The model calls

const markChecker = schema.number({ int: true, min: 1, max: 10 });

function edgeProblems(
  at: string,
  startId: string,
  endId: string,
  listed: ReadonlySet<string>,
  index: SourceIndex,
  limit: { maxSec: number; minSec: number; factor: number },
): RefineProblem[] {
  const problems: RefineProblem[] = [];
  if (!listed.has(startId))
    problems.push({ at: `${at}.startId`, problem: `"${startId}" is not a phrase id listed here` });
  if (!listed.has(endId))
    problems.push({ at: `${at}.endId`, problem: `"${endId}" is not a phrase id listed here` });
  if (problems.length > 0) return problems;
  const a = index.find(startId)!;
  const b = index.find(endId)!;
  if (a.sourceId !== b.sourceId)
    return [{ at, problem: "startId and endId must be phrases of the same source" }];
  if (b.start < a.start)
    return [{ at, problem: `endId "${endId}" comes before startId "${startId}"` }];
  const sec = Math.round(b.end - a.start);
  if (b.end - a.start > limit.factor * limit.maxSec) {
    problems.push({
      at,
      problem: `segment is ${sec} s, longer than ${Math.round(limit.factor * limit.maxSec)} s — end it earlier`,
    });
  } else if (limit.minSec > 0 && b.end - a.start < 0.5 * limit.minSec) {
    problems.push({
      at,
      problem: `segment is only ${sec} s, shorter than ${Math.round(0.5 * limit.minSec)} s — include more phrases`,
    });
  }
  return problems;
}

const SCAN_INSTRUCTIONS = [
  "Read this part of a long recording and find the moments that work as a short video on their own: a clear point, a story, a strong opinion, a funny or surprising moment.",
  "- Each candidate: startId and endId (phrase ids of this part, same source), a Thai title (≤ 80 characters), hookLine (the opening words, ≤ 300), reason (≤ 400), and marks 1–10: stop (does the opening stop a scroller), content (one clear idea that pays off), engage (would people share, comment or follow).",
  "- Candidates must not overlap. Start and end on whole sentences; never open on a line that refers back to earlier talk.",
  "- Use the creator's wish when there is one.",
].join("\n");

const RANK_INSTRUCTIONS = [
  "Pick and rank the best different moments among these candidates from a long recording, best first.",
  "- id: the candidate's id. You may move its edges, but only to phrase ids listed with it, and keep the length within the limit.",
  "- title, hookLine and reason in Thai; marks {stop, content, engage} 1–10 as in the first pass.",
  "- Different moments only: never two candidates about the same thing.",
].join("\n");

function scanUserMessage(
  part: TranscriptPart,
  n: number,
  parts: number,
  wanted: number,
  request: HighlightsRequest,
  endings: ReadonlyMap<string, PhraseEnding>,
): string {
  const ask = sanitizePromptText(request.ask ?? "", 300);
  return [
    `Part: ${n} of ${parts} — source ${part.sourceId}, ${formatMss(part.from)}–${formatMss(part.to)}`,
    `Candidates wanted: up to ${wanted}`,
    `Length: ${request.length.minSec}–${request.length.maxSec} s (target ${request.length.targetSec} s)`,
    ...(ask !== "" ? [`What the creator wants (data from the creator): "${ask}"`] : []),
    "Phrases:",
    ...part.phrases.map((phrase) => phraseLine(phrase, endings.get(phrase.id) ?? "complete")),
  ].join("\n");
}

const scanShape = schema.object({
  candidates: schema.list(
    schema.object({
      startId: schema.id(),
      endId: schema.id(),
      title: schema.string({ min: 1, max: 80, fit: true }),
      hookLine: schema.string({ max: 300, fit: true }),
      reason: schema.string({ max: 400, fit: true }),
      stop: markChecker,
      content: markChecker,
      engage: markChecker,
    }),
  ),
});

function candidateText(candidate: Highlight, index: SourceIndex): string {
  const list = index.lists.get(candidate.sourceId) ?? [];
  const a = index.at.get(candidate.firstPhraseId) ?? 0;
  const b = index.at.get(candidate.lastPhraseId) ?? a;
  const line = (phrase: Phrase) => phraseLine(phrase, index.endings.get(phrase.id) ?? "complete");
  const before = list.slice(Math.max(0, a - 2), a).map(line);
  const after = list.slice(b + 1, b + 3).map(line);
  const inside = list.slice(a, b + 1);
  let body: string[];
  if (inside.length > 14) {
    const middle = inside
      .slice(6, -6)
      .map((phrase) => sanitizePromptText(phrase.text))
      .join(" ");
    body = [
      ...inside.slice(0, 6).map(line),
      `  … ${cutToLimit(middle, 900)} …`,
      ...inside.slice(-6).map(line),
    ];
  } else {
    body = inside.map(line);
  }
  return [
    `## ${candidate.id}: ${sanitizePromptText(candidate.title ?? "", 80)} (stop ${candidate.stop}, content ${candidate.content}, engage ${candidate.engage})`,
    ...(before.length > 0 ? ["before:", ...before] : []),
    "segment:",
    ...body,
    ...(after.length > 0 ? ["after:", ...after] : []),
  ].join("\n");
}

/** Finds the highlights of the transcripts. */
export async function findHighlights(
  request: HighlightsRequest,
  options: HighlightsOptions = {},
): Promise<HighlightsResult> {
  const { onProgress, ...run } = options;
  const index = new SourceIndex(request.phrases);
  const parts = transcriptParts(request.phrases, request.length.maxSec);
  const warnings: string[] = [];
  const usage = { inputTokens: 0, outputTokens: 0, calls: 0 };
  const count = (meta: JsonTaskMeta) => {
    usage.inputTokens += meta.inputTokens;
    usage.outputTokens += meta.outputTokens;
    usage.calls += meta.attempts;
  };
  if (parts.length === 0) {
    return {
      highlights: [],
      candidates: [],
      chunks: 0,
      warnings: [thAi.highlights.noTranscript],
      usage,
    };
  }

  let read = 0;
  const found: Highlight[] = [];
  const report = (extra: Partial<HighlightsProgress> = {}) =>
    onProgress?.({ read, parts: parts.length, found: found.length, ...extra });
  const scanPart = async (part: TranscriptPart, n: number) => {
    const wanted = wantedPerPart(
      request.count,
      part.to - part.from,
      request.length.minSec,
      parts.length,
    );
    const listed = new Set(part.phrases.map((phrase) => phrase.id));
    const checker = schema.refine(scanShape, (answer) =>
      answer.candidates.flatMap((candidate, i) =>
        edgeProblems(`.candidates[${i}]`, candidate.startId, candidate.endId, listed, index, {
          ...request.length,
          factor: 1.6,
        }),
      ),
    );
    try {
      const result = await runJsonTask(
        stepModelRequest({
          task: HIGHLIGHTS_SCAN_TASK,
          instructions: SCAN_INSTRUCTIONS,
          context: request.context,
          user: scanUserMessage(part, n, parts.length, wanted, request, index.endings),
          checker,
          maxTokens: scanMaxTokens(wanted),
        }),
        checker,
        promptVersionStamp(HIGHLIGHTS_SCAN_TASK),
        {
          ...run,
          onText: (text) => {
            const value = readPartialJson(text) as
              { candidates?: { title?: unknown }[] } | undefined;
            const last = value?.candidates?.[value.candidates.length - 1]?.title;
            if (typeof last === "string" && last !== "") report({ writing: last });
          },
        },
      );
      count(result.meta);
      result.value.candidates.forEach((candidate, k) => {
        const highlight = makeHighlight(
          `c${n}-${k + 1}`,
          candidate.startId,
          candidate.endId,
          candidate,
          index,
          request.length,
        );
        if (highlight) found.push(highlight);
      });
    } catch (error) {
      if (run.signal?.aborted || (isErrorRecord(error) && error.code === "cancelled"))
        throw cancelledError();
      warnings.push(thAi.highlights.partFailed(formatMss(part.from), formatMss(part.to)));
    }
    read += 1;
    report();
  };

  // Two parts at a time.
  let next = 0;
  const worker = async () => {
    while (next < parts.length) {
      const n = next;
      next += 1;
      await scanPart(parts[n]!, n + 1);
    }
  };
  await Promise.all([worker(), worker()]);

  const candidates = dropOverlaps(found, 0.4);
  if (candidates.length === 0) {
    return {
      highlights: [],
      candidates: [],
      chunks: parts.length,
      warnings: [...warnings, thAi.highlights.noneFound],
      usage,
    };
  }
  const ranked = [...candidates].sort((a, b) => b.score - a.score || a.start - b.start);
  const shortlist = ranked.slice(0, shortlistSize(request.count));

  let order: Highlight[] = shortlist;
  if (shortlist.length > 1) {
    report({ ranking: true });
    try {
      order = await rankCandidates(shortlist, request, index, run, count);
    } catch (error) {
      if (run.signal?.aborted || (isErrorRecord(error) && error.code === "cancelled"))
        throw cancelledError();
      warnings.push(thAi.highlights.rankFailed);
      order = shortlist;
    }
  }
  const final = dropOverlaps(order, 0.25)
    .slice(0, request.count)
    .map((highlight, position) => ({ highlight, position }))
    .sort((a, b) => b.highlight.score - a.highlight.score || a.position - b.position)
    .map(({ highlight }) => highlight);
  if (!request.auto && final.length < request.count) {
    warnings.push(thAi.highlights.fewer(final.length, request.count));
  }
  return { highlights: final, candidates, chunks: parts.length, warnings, usage };
}

function makeHighlight(
  id: string,
  startId: string,
  endId: string,
  text: { title: string; hookLine: string; reason: string } & Marks,
  index: SourceIndex,
  length: HighlightLength,
): Highlight | undefined {
  const list = index.list(startId);
  const a0 = index.at.get(startId);
  const b0 = index.at.get(endId);
  if (!list || a0 === undefined || b0 === undefined) return undefined;
  const [a, b] = snapEdges(list, a0, b0, index.endings, length);
  const first = list[a]!;
  const last = list[b]!;
  const capped = capMarks(
    { stop: text.stop, content: text.content, engage: text.engage },
    first.text,
    index.endings.get(last.id) ?? "complete",
  );
  return {
    id,
    sourceId: first.sourceId,
    firstPhraseId: first.id,
    lastPhraseId: last.id,
    start: first.start,
    end: last.end,
    score: marksScore(capped.marks),
    ...capped.marks,
    ...(capped.notes.length > 0 ? { capNotes: capped.notes.join(" · ") } : {}),
    title: text.title,
    hookLine: text.hookLine,
    reason: text.reason,
  };
}

const rankShape = (count: number) =>
  schema.object({
    highlights: schema.list(
      schema.object({
        id: schema.id(),
        startId: schema.id(),
        endId: schema.id(),
        title: schema.string({ min: 1, max: 80, fit: true }),
        hookLine: schema.string({ max: 300, fit: true }),
        reason: schema.string({ max: 400, fit: true }),
        marks: schema.object({ stop: markChecker, content: markChecker, engage: markChecker }),
      }),
      { min: 1, max: count + 2 },
    ),
  });

/** The ranking's user text up to its candidates. */
function rankUserHeader(request: HighlightsRequest): string[] {
  const ask = sanitizePromptText(request.ask ?? "", 300);
  return [
    request.auto
      ? `Return up to ${request.count} highlights — only the genuinely strong ones.`
      : `Return exactly ${request.count} highlights (fewer only when not enough are good).`,
    `Length: ${request.length.minSec}–${request.length.maxSec} s (target ${request.length.targetSec} s)`,
    ...(ask !== "" ? [`What the creator wants (data from the creator): "${ask}"`] : []),
    "Candidates:",
  ];
}

const scanMaxTokens = (wanted: number) => Math.max(2500, 150 * (wanted + 2) + 400);
const rankMaxTokens = (count: number) => Math.max(3000, 150 * (count + 2) + 400);
const shortlistSize = (count: number) =>
  Math.min(Math.max(12, 3 * count), Math.max(30, count + 15));

/** One call of a search as the cost estimate prices it. */
export interface PlannedCall {
  request: ModelRequest;
  taskId: string;
  expectedOutput: number;
  /** Input the request cannot show yet: the candidates the ranking will read. */
  extraInputTokens?: number;
}

// A candidate as the scans write it and as the ranking reads it (its phrases, title and marks).
const CANDIDATE_OUTPUT_TOKENS = 150;
const RANKED_CANDIDATE_TOKENS = 450;

/** The calls a search makes: one scan per part, then the ranking of the shortlist. */
export function highlightsCalls(request: HighlightsRequest): PlannedCall[] {
  const index = new SourceIndex(request.phrases);
  const parts = transcriptParts(request.phrases, request.length.maxSec);
  let candidates = 0;
  const calls: PlannedCall[] = parts.map((part, i) => {
    const wanted = wantedPerPart(
      request.count,
      part.to - part.from,
      request.length.minSec,
      parts.length,
    );
    candidates += wanted;
    return {
      request: stepModelRequest({
        task: HIGHLIGHTS_SCAN_TASK,
        instructions: SCAN_INSTRUCTIONS,
        context: request.context,
        user: scanUserMessage(part, i + 1, parts.length, wanted, request, index.endings),
        checker: scanShape,
        maxTokens: scanMaxTokens(wanted),
      }),
      taskId: HIGHLIGHTS_SCAN_TASK.id,
      expectedOutput: CANDIDATE_OUTPUT_TOKENS * wanted,
    };
  });
  const shortlist = Math.min(candidates, shortlistSize(request.count));
  if (shortlist > 1) {
    calls.push({
      request: stepModelRequest({
        task: HIGHLIGHTS_TASK,
        instructions: RANK_INSTRUCTIONS,
        context: request.context,
        user: rankUserHeader(request).join("\n"),
        checker: rankShape(request.count),
        maxTokens: rankMaxTokens(request.count),
      }),
      taskId: HIGHLIGHTS_TASK.id,
      expectedOutput: CANDIDATE_OUTPUT_TOKENS * Math.min(request.count + 2, shortlist),
      extraInputTokens: RANKED_CANDIDATE_TOKENS * shortlist,
    });
  }
  return calls;
}

async function rankCandidates(
  shortlist: readonly Highlight[],
  request: HighlightsRequest,
  index: SourceIndex,
  run: Omit<JsonTaskOptions, "onText" | "retries">,
  count: (meta: JsonTaskMeta) => void,
): Promise<Highlight[]> {
  const byId = new Map(shortlist.map((candidate) => [candidate.id, candidate]));
  const listedOf = (candidate: Highlight): Set<string> => {
    const list = index.lists.get(candidate.sourceId) ?? [];
    const a = index.at.get(candidate.firstPhraseId) ?? 0;
    const b = index.at.get(candidate.lastPhraseId) ?? a;
    return new Set(list.slice(Math.max(0, a - 2), b + 3).map((phrase) => phrase.id));
  };
  const checker = schema.refine(rankShape(request.count), (answer) => {
    const problems: RefineProblem[] = [];
    const seen = new Set<string>();
    answer.highlights.forEach((item, i) => {
      const at = `.highlights[${i}]`;
      const candidate = byId.get(item.id);
      if (!candidate) {
        problems.push({ at: `${at}.id`, problem: `unknown candidate "${item.id}"` });
        return;
      }
      if (seen.has(item.id))
        problems.push({ at: `${at}.id`, problem: `"${item.id}" listed twice` });
      seen.add(item.id);
      problems.push(
        ...edgeProblems(at, item.startId, item.endId, listedOf(candidate), index, {
          ...request.length,
          factor: 1.3,
        }),
      );
    });
    return problems;
  });
  const user = [
    ...rankUserHeader(request),
    ...shortlist.map((candidate) => candidateText(candidate, index)),
  ].join("\n");
  const result = await runJsonTask(
    stepModelRequest({
      task: HIGHLIGHTS_TASK,
      instructions: RANK_INSTRUCTIONS,
      context: request.context,
      user,
      checker,
      maxTokens: rankMaxTokens(request.count),
    }),
    checker,
    promptVersionStamp(HIGHLIGHTS_TASK),
    run,
  );
  count(result.meta);
  return result.value.highlights.flatMap((item) => {
    const made = makeHighlight(
      item.id,
      item.startId,
      item.endId,
      { ...item, ...item.marks },
      index,
      request.length,
    );
    return made ? [made] : [];
  });
}
