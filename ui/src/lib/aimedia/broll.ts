// Stock pictures for b-roll, with the AI's help: the planner (`broll-plan`) names what each line
// must show and writes a ladder of searches from specific to generic; the checker
// (`broll-check`) looks at the candidates (or reads their titles) and says which are on topic;
// the finder walks a plan's ladder until a fresh, relevant picture turns up. Without the AI the
// same walk uses a title heuristic.
import { isErrorRecord, normalizeError, pageError, type PageError } from "../../bridge";
import {
  brollAiFrames,
  brollSearch,
  type BrollResult,
  type SearchPage,
  type SearchQuery,
} from "../../bridge/broll";
import { thAi } from "../../i18n/thAi";
import type { JsonTaskMeta } from "../ai/runner";
import { sanitizePromptList, sanitizePromptText } from "../ai/sanitize";
import { schema, type RefineProblem } from "../ai/schema";
import type { Clip, Project } from "../project/types";
import { baseName } from "../story/pictures";
import {
  SEARCH_LEVEL_LABELS,
  buildQueryLadder,
  enabledStockSources,
  isEntityName,
  stockKey,
  type BrollFindRequest,
  type BrollFindResult,
  type BrollFinder,
  type BrollPlan,
  type BrollPlanItem,
  type EntityType,
  type LadderRung,
  type OwnClip,
  type PlanEntity,
  type SearchLevel,
  type StockSearchSource,
} from "../visuals";
import { scoreStockVideos, orientationOf } from "../visuals/scoring";
import { vetStockResult, VET_REJECT_LABELS, type VetReject } from "../visuals/vetting";
import { hasThai } from "../visuals/words";
import { runStep, type StepOptions } from "../writing/common";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export const BROLL_PLAN_TASK = { id: "broll-plan", version: 2 } as const;
export const BROLL_CHECK_TASK = { id: "broll-check", version: 2 } as const;

const ENTITY_TYPES: readonly EntityType[] = [
  "brand",
  "product",
  "model",
  "person",
  "place",
  "org",
  "event",
  "other",
];
const PLAN_BATCH = 20;

/** Codes after which the AI is not asked again in this run. */
export const AI_OFF_CODES: ReadonlySet<string> = new Set([
  "no_key",
  "unauthorized",
  "not_installed",
  "not_logged_in",
  "login_expired",
  "cli_outdated",
  "rorov_not_connected",
  "usage_limit",
  "browser",
  "forbidden",
  "out_of_credit",
  "rate_limited",
]);

const SOURCE_STOP_CODES = new Set(["no_key", "unauthorized", "rate_limited", "keychain"]);

// ---------------------------------------------------------------------------------------------
// broll-plan

export const BROLL_PLAN_INSTRUCTIONS = [
  "Plan the stock pictures (b-roll) of each numbered item. The picture must be about what the line is about: a thing the line names must be shown by that name.",
  "- entities: 0–4 showable named things, written the way the world writes them (brand, product, model, person, place, org, event, other). Use the clip's subject when the line only implies it. Never abstract ideas.",
  '- mustShow: what the picture must show, in short English, or "".',
  "- specific: 0–2 English searches that name the entities. semi: 1–2 searches without the name. generic: 1–2 mood or setting searches.",
  "- Every search is 1–5 concrete English words. Show abstract topics through objects, places, hands, symbols or scenery — never people, meetings or officials; show real public figures only when the line names them.",
  '- own: the label (V1, V2 …) of one of the creator\'s own clips that fits as well as stock (prefer it when it fits), with ownWhy in Thai (≤ 10 words); "" when none fits.',
].join("\n");

function planUserMessage(
  request: { title: string; topic: string },
  items: readonly BrollPlanItem[],
  ownClips: readonly OwnClip[],
): string {
  const own = ownClips.slice(0, 12);
  return [
    `Clip title: ${sanitizePromptText(request.title, 120) || "(untitled)"}`,
    `Topic: ${sanitizePromptText(request.topic, 300) || "(not set)"}`,
    ...(own.length > 0
      ? [
          "Your own clips (the creator filmed these, no talking):",
          ...own.map((clip, i) => {
            const tags = sanitizePromptList(clip.tags ?? [], 30, 8);
            return `V${i + 1}. ${sanitizePromptText(baseName(clip.name), 80)} · ${Math.round(clip.durationSec)}s · ${sanitizePromptText(clip.description ?? "", 200) || "(no description)"} · tags: ${tags.join(", ") || "-"}`;
          }),
        ]
      : []),
    "Items:",
    ...items.map(
      (item, i) =>
        `${i + 1}. line: ${sanitizePromptText(item.line, 300) || "(no words)"} · keyword: ${sanitizePromptText(item.keyword, 60) || "-"} · current search: ${sanitizePromptText(item.query, 80) || "-"}`,
    ),
  ].join("\n");
}

function planChecker(count: number, ownCount: number) {
  const search = schema.list(schema.string({ min: 1, max: 80 }), { max: 5 });
  return schema.refine(
    schema.object({
      items: schema.list(
        schema.object({
          n: schema.number({ int: true }),
          entities: schema.optional(
            schema.list(
              schema.object({
                name: schema.string({ min: 1 }),
                type: schema.optional(schema.string()),
              }),
              { max: 8 },
            ),
          ),
          mustShow: schema.optional(schema.string({ max: 120, fit: true })),
          specific: schema.optional(search),
          semi: schema.optional(search),
          generic: schema.optional(search),
          own: schema.optional(schema.string({ max: 12 })),
          ownWhy: schema.optional(schema.string({ max: 120, fit: true })),
        }),
      ),
    }),
    (answer) => {
      const problems: RefineProblem[] = [];
      if (answer.items.length !== count) {
        problems.push({
          at: ".items",
          problem: `expected exactly ${count} items, one per numbered item, got ${answer.items.length}`,
        });
      }
      answer.items.forEach((item, i) => {
        if (item.n !== i + 1) problems.push({ at: `.items[${i}].n`, problem: `expected ${i + 1}` });
        for (const level of ["specific", "semi", "generic"] as const) {
          (item[level] ?? []).forEach((text, j) => {
            if (hasThai(text))
              problems.push({
                at: `.items[${i}].${level}[${j}]`,
                problem: "write searches in English",
              });
          });
        }
        const own = (item.own ?? "").trim();
        if (
          own !== "" &&
          !(new RegExp(`^V([1-9]\\d*)$`).test(own) && Number(own.slice(1)) <= ownCount)
        ) {
          problems.push({
            at: `.items[${i}].own`,
            problem: `one of the listed own clip labels (V1…V${ownCount}) or ""`,
          });
        }
      });
      return problems;
    },
  );
}

export interface PlanBrollRequest {
  context: string;
  title: string;
  topic: string;
  items: readonly BrollPlanItem[];
  ownClips: readonly OwnClip[];
}

/** Plans every item, in batches of 20. A failed batch leaves its items without a plan. */
export async function planBroll(
  request: PlanBrollRequest,
  options: StepOptions = {},
): Promise<{ plans: Record<string, BrollPlan>; failure?: PageError; usage: JsonTaskMeta[] }> {
  const plans: Record<string, BrollPlan> = {};
  const usage: JsonTaskMeta[] = [];
  const own = request.ownClips.slice(0, 12);
  for (let start = 0; start < request.items.length; start += PLAN_BATCH) {
    const batch = request.items.slice(start, start + PLAN_BATCH);
    try {
      const result = await runStep(
        {
          task: BROLL_PLAN_TASK,
          instructions: BROLL_PLAN_INSTRUCTIONS,
          context: request.context,
          user: planUserMessage(request, batch, own),
          checker: planChecker(batch.length, own.length),
          maxTokens: 300 + 180 * batch.length,
        },
        options,
      );
      usage.push(result.meta);
      result.value.items.forEach((answer, i) => {
        const item = batch[i]!;
        const entities: PlanEntity[] = (answer.entities ?? [])
          .map((entity) => ({
            name: entity.name.trim(),
            type: (ENTITY_TYPES as readonly string[]).includes(entity.type ?? "")
              ? (entity.type as EntityType)
              : "other",
          }))
          .filter((entity) => isEntityName(entity.name))
          .slice(0, 4);
        const ownIndex = /^V(\d+)$/.exec((answer.own ?? "").trim());
        const ownClip = ownIndex ? own[Number(ownIndex[1]) - 1] : undefined;
        plans[item.id] = {
          entities,
          mustShow: cutToLimit(answer.mustShow ?? "", 60),
          ladder: buildQueryLadder({
            query: item.query,
            keyword: item.keyword,
            entities: entities.map((entity) => entity.name),
            ...(answer.specific ? { specific: answer.specific } : {}),
            ...(answer.semi ? { semi: answer.semi } : {}),
            ...(answer.generic ? { generic: answer.generic } : {}),
          }),
          byAi: true,
          ...(ownClip ? { ownClipId: ownClip.id } : {}),
          ...(ownClip && answer.ownWhy ? { ownWhy: cutToLimit(answer.ownWhy, 60) } : {}),
        };
      });
    } catch (error) {
      if (options.signal?.aborted || (isErrorRecord(error) && error.code === "cancelled"))
        throw error;
      return { plans: {}, failure: normalizeError(error), usage };
    }
  }
  return { plans, usage };
}

// ---------------------------------------------------------------------------------------------
// broll-check

export type CheckReject = VetReject | "text";
export const CHECK_REJECTS: readonly CheckReject[] = [
  "person",
  "press",
  "brand",
  "text",
  "watermark",
];

export interface Verdict {
  relevant: boolean;
  score: number;
  shows: string;
  mode: "vision" | "text" | "heuristic";
  reject?: CheckReject;
}

export interface CheckCandidate {
  key: string;
  kind: "video" | "image";
  source: string;
  title: string;
  tags: readonly string[];
  /** A frame of the candidate, when pictures are attached. */
  picture?: string;
}

export interface CheckRequest {
  context: string;
  line: string;
  mustShow: string;
  entities: readonly PlanEntity[];
  level: SearchLevel;
  vision: boolean;
  candidates: readonly CheckCandidate[];
}

export const rejectLabel = (reject: CheckReject): string =>
  reject === "text" ? thAi.broll.rejectText : VET_REJECT_LABELS[reject];

export const BROLL_CHECK_INSTRUCTIONS = [
  "Judge which stock candidates fit the spoken line. One verdict per candidate (n = its number).",
  "- relevant: true only when a viewer would see the picture as on topic; at the specific level the named entity must clearly be shown.",
  "- score 0–10; lower for watermarks, text-heavy images, bare logos, collages and posed people.",
  "- reject: the first reason that applies — person (an identifiable real person not among the people named; for Wikimedia and Openverse any identifiable face, for Pexels and Pixabay only public figures or people named in the title), press (news, political, military, police or official photos), brand (a logo or branded product as the main subject that is not one of the entities), text (documents, screenshots, posters), watermark. A rejected picture is never relevant (score ≤ 2).",
  '- shows: what the picture shows, in Thai (≤ 8 words); begin with "จากชื่อภาพ: " when judging without pictures.',
].join("\n");

function checkUserMessage(request: CheckRequest, withPictures: boolean): string {
  let picture = 0;
  const people = request.entities
    .filter((entity) => entity.type === "person")
    .map((entity) => entity.name);
  return [
    `Line (Thai, spoken): ${sanitizePromptText(request.line, 300)}`,
    `Must show: ${sanitizePromptText(request.mustShow, 120) || "(anything that fits the line)"}`,
    `Entities: ${request.entities.map((entity) => `${sanitizePromptText(entity.name, 40)} (${entity.type})`).join(", ") || "-"}`,
    `People named (may be shown): ${people.map((name) => sanitizePromptText(name, 40)).join(", ") || "-"}`,
    `Search level: ${request.level}`,
    withPictures ? "Pictures are attached." : "No pictures: judge from title / tags only.",
    "Candidates:",
    ...request.candidates.map((candidate, i) => {
      const hasPicture = withPictures && !!candidate.picture && picture < 8;
      if (hasPicture) picture += 1;
      return `${i + 1}. ${candidate.kind === "image" ? "photo" : "video"} from ${candidate.source} · ${hasPicture ? `Picture ${picture}` : "(no picture)"} · title: ${sanitizePromptText(candidate.title, 160) || "-"} · tags: ${sanitizePromptList(candidate.tags, 40, 8).join(", ") || "-"}`;
    }),
  ].join("\n");
}

/** The verdicts without AI: names in the title and tags at the specific level, else neutral. */
export function heuristicVerdicts(
  request: Pick<CheckRequest, "entities" | "level" | "candidates">,
): Verdict[] {
  return request.candidates.map((candidate) => {
    if (request.level === "specific" && request.entities.length > 0) {
      const text = `${candidate.title} ${candidate.tags.join(" ")}`.toLowerCase();
      const named = request.entities.find((entity) =>
        entity.name
          .toLowerCase()
          .split(/\s+/)
          .filter(Boolean)
          .every((word) => text.includes(word)),
      );
      return named
        ? {
            relevant: true,
            score: 7,
            shows: thAi.broll.titleHas(named.name),
            mode: "heuristic" as const,
          }
        : { relevant: false, score: 2, shows: thAi.broll.titleMissing, mode: "heuristic" as const };
    }
    return { relevant: true, score: 5, shows: thAi.broll.notChecked, mode: "heuristic" as const };
  });
}

const verdictCache = new Map<string, Verdict>();
const CACHE_LIMIT = 600;

function cacheKey(request: CheckRequest, candidate: CheckCandidate, vision: boolean): string {
  return JSON.stringify([
    request.level,
    request.mustShow,
    request.entities.map((entity) => entity.name),
    cutToLimit(request.line, 200),
    vision ? "vision" : "text",
    candidate.key,
  ]);
}

function remember(key: string, verdict: Verdict): void {
  verdictCache.delete(key);
  verdictCache.set(key, verdict);
  while (verdictCache.size > CACHE_LIMIT) verdictCache.delete(verdictCache.keys().next().value!);
}

/** Forgets the remembered verdicts (tests). */
export function forgetVerdicts(): void {
  verdictCache.clear();
}

/**
 * The AI's verdicts on the candidates. A model that cannot see pictures is asked again from the
 * titles. Verdicts are remembered per line, level and candidate.
 */
export async function checkCandidates(
  request: CheckRequest,
  options: StepOptions = {},
): Promise<{ verdicts: Verdict[]; mode: "vision" | "text" }> {
  let vision = request.vision && request.candidates.some((candidate) => candidate.picture);
  const cached = request.candidates.map((candidate) =>
    verdictCache.get(cacheKey(request, candidate, vision)),
  );
  if (cached.every(Boolean))
    return { verdicts: cached as Verdict[], mode: vision ? "vision" : "text" };
  const n = request.candidates.length;
  const checker = schema.refine(
    schema.object({
      verdicts: schema.list(
        schema.object({
          n: schema.number({ int: true }),
          relevant: schema.boolean(),
          score: schema.number({ min: 0, max: 10 }),
          shows: schema.optional(schema.string({ max: 120, fit: true })),
          reject: schema.optional(schema.oneOf(CHECK_REJECTS)),
        }),
      ),
    }),
    (answer) => {
      const got = new Set(answer.verdicts.map((verdict) => verdict.n));
      const missing = Array.from({ length: n }, (_, i) => i + 1).filter((k) => !got.has(k));
      return missing.length > 0
        ? [
            {
              at: ".verdicts",
              problem: `missing n ${missing.join(", ")} — one verdict per candidate`,
            },
          ]
        : [];
    },
  );
  const ask = (withPictures: boolean) =>
    runStep(
      {
        task: BROLL_CHECK_TASK,
        instructions: BROLL_CHECK_INSTRUCTIONS,
        context: request.context,
        user: checkUserMessage(request, withPictures),
        checker,
        maxTokens: 200 + 60 * n,
        ...(withPictures
          ? {
              images: request.candidates.flatMap((c) => (c.picture ? [c.picture] : [])).slice(0, 8),
            }
          : {}),
      },
      options,
    );
  let result;
  try {
    result = await ask(vision);
  } catch (error) {
    if (!vision || !isErrorRecord(error) || error.code !== "no_vision") throw error;
    vision = false;
    result = await ask(false);
  }
  const mode = vision ? ("vision" as const) : ("text" as const);
  const byN = new Map(result.value.verdicts.map((verdict) => [verdict.n, verdict]));
  const verdicts = request.candidates.map((candidate, i) => {
    const answer = byN.get(i + 1)!;
    const shows = cutToLimit(answer.shows ?? "", 60);
    const score = Math.min(10, Math.max(0, answer.score));
    const verdict: Verdict = answer.reject
      ? {
          relevant: false,
          score: Math.min(2, score),
          shows: shows || rejectLabel(answer.reject).replace(/^ไม่ใช้: /, ""),
          mode,
          reject: answer.reject,
        }
      : { relevant: answer.relevant, score, shows, mode };
    remember(cacheKey(request, candidate, vision), verdict);
    return verdict;
  });
  return { verdicts, mode };
}

/** The text a candidate's verdict shows. */
export function verdictText(verdict: Verdict): string {
  if (verdict.reject) {
    const label = rejectLabel(verdict.reject);
    return verdict.shows ? `${label} (${verdict.shows})` : label;
  }
  if (verdict.mode === "heuristic" && verdict.relevant && verdict.score <= 5) return verdict.shows;
  return verdict.relevant ? thAi.broll.onTopic(verdict.shows) : thAi.broll.offTopic(verdict.shows);
}

// ---------------------------------------------------------------------------------------------
// Reuse across the channel

function stockKeysIn(value: unknown, out: Set<string>): void {
  if (Array.isArray(value)) {
    for (const item of value) stockKeysIn(item, out);
    return;
  }
  if (!isJsonRecord(value)) return;
  const record = value;
  if (
    typeof record.key === "string" &&
    record.source !== "own" &&
    !record.key.startsWith("own-") &&
    /^(pexels|pixabay|wikimedia|openverse)-/.test(record.key)
  ) {
    out.add(record.key);
  }
  for (const inner of Object.values(record)) stockKeysIn(inner, out);
}

function clipsOf(project: Project): Clip[] {
  const parked = Object.values(project.parkedStories ?? {}).flatMap((story) => story?.clips ?? []);
  return [...project.clips, ...parked];
}

/** The stock keys shown in the channel's other clips, each with its project's title. */
export function usedStockKeys(
  projects: readonly Project[],
  channelId: string,
  currentClip?: { projectId: string; clipId: string },
): Map<string, string> {
  const used = new Map<string, string>();
  for (const project of projects) {
    if (project.channelId !== channelId) continue;
    for (const clip of clipsOf(project)) {
      if (currentClip && project.id === currentClip.projectId && clip.id === currentClip.clipId)
        continue;
      const keys = new Set<string>();
      stockKeysIn([clip.broll, clip.voiceover], keys);
      for (const key of keys) if (!used.has(key)) used.set(key, project.title);
    }
  }
  return used;
}

export const reuseNote = (title: string | undefined): string =>
  title && title.trim() !== "" ? thAi.broll.usedIn(title.trim()) : thAi.broll.usedInChannel;

// ---------------------------------------------------------------------------------------------
// The finder

export interface FinderOptions {
  context: string;
  projectDir?: string;
  title: string;
  topic: string;
  /** The AI source can see pictures. */
  vision: boolean;
  onStatus?: (text: string) => void;
  isCancelled?: () => boolean;
  search?: (query: SearchQuery) => Promise<SearchPage>;
  frames?: (projectDir: string, results: BrollResult[]) => Promise<(string | null)[]>;
  /** Options of the model calls (tests). */
  step?: StepOptions;
}

interface Technical {
  result: BrollResult;
  key: string;
  score: number;
  blocked?: VetReject;
  reused?: string;
}

function imageScore(result: BrollResult, rank: number, request: BrollFindRequest): number {
  let score = -0.15 * rank + 2;
  const orientation = orientationOf(result.width || 1, result.height || 1);
  if (orientation === request.orientation) score += 3;
  else if (orientation === "square" || request.orientation === "square") score += 1;
  else score += 0.5;
  const largest = Math.max(
    0,
    ...(result.files ?? [])
      .filter((file) => /jpe?g|png/i.test(`${file.fileType} ${file.link}`))
      .map((file) => Math.min(file.width, file.height)),
    Math.min(result.width, result.height),
  );
  score += largest >= 0.7 * Math.min(request.output.width, request.output.height) ? 1 : -1.5;
  return score;
}

function kindsFor(
  level: SearchLevel,
  first: "video" | "image",
  source: StockSearchSource,
): ("video" | "image")[] {
  const offered = source.kinds;
  if (level === "specific") {
    return [first, ...offered.filter((kind) => kind !== first)].filter((kind) =>
      offered.includes(kind),
    );
  }
  if (level === "semi") return offered.includes(first) ? [first] : [];
  return first === "video" && offered.includes("video") ? ["video"] : [];
}

/** A candidate the finder checked, as its answer lists it (best first within a rung). */
export interface CheckedCandidate {
  key: string;
  result: BrollResult;
  verdict: Verdict;
  text: string;
  /** The title of the channel's project that already shows it. */
  reused?: string;
}

export interface StockFinder extends BrollFinder {
  readonly vision: boolean;
  readonly sources: readonly StockSearchSource[];
  /** The AI was switched off for the rest of the run (an account problem). */
  readonly aiOff: boolean;
}

/** A b-roll finder with AI planning and checking, for one run of picks. */
export function brollFinder(options: FinderOptions): StockFinder {
  const search = options.search ?? brollSearch;
  const frames = options.frames ?? brollAiFrames;
  let aiOff = false;
  const vision = options.vision && !!options.projectDir;
  const status = (text: string) => options.onStatus?.(text);
  const switchOff = (error: unknown) => {
    if (isErrorRecord(error) && AI_OFF_CODES.has(error.code)) aiOff = true;
  };

  const finder: StockFinder = {
    get vision() {
      return vision;
    },
    get sources() {
      return enabledStockSources();
    },
    get aiOff() {
      return aiOff;
    },
    async plan(items, ownClips) {
      if (aiOff || items.length === 0) return {};
      status(thAi.broll.planning);
      const { plans, failure } = await planBroll(
        { context: options.context, title: options.title, topic: options.topic, items, ownClips },
        options.step,
      );
      if (failure) switchOff(failure);
      return plans;
    },
    async find(request): Promise<BrollFindResult> {
      const errors: PageError[] = [];
      const notes: string[] = [];
      const checked: { technical: Technical; verdict: Verdict }[] = [];
      const rejected: Technical[] = [];
      const rungs: { rung: LadderRung; found: number }[] = [];
      const sources = enabledStockSources();
      let mode: BrollFindResult["mode"];
      let reusedPick: Technical | undefined;
      const seen = new Set<string>();

      for (const rung of request.plan.ladder) {
        if (options.isCancelled?.()) break;
        status(
          thAi.broll.searching(
            rung.query,
            SEARCH_LEVEL_LABELS[rung.level],
            sources.map((s) => s.label).join(", "),
          ),
        );
        const perSource: BrollResult[][] = [];
        for (const source of sources) {
          const results: BrollResult[] = [];
          for (const kind of kindsFor(rung.level, request.kind, source)) {
            try {
              const page = await search({
                query: rung.query,
                kind,
                source: source.id,
                orientation: request.orientation,
                perPage: kind === "video" ? 10 : 8,
                ...(kind === "video" ? { minDurationSec: Math.min(2, request.neededSec) } : {}),
              });
              results.push(...page.results);
            } catch (error) {
              const record = normalizeError(error);
              errors.push(record);
              if (SOURCE_STOP_CODES.has(record.code)) break;
            }
          }
          perSource.push(results);
        }
        // Interleaved by rank across the catalogues.
        const technical: Technical[] = [];
        const videos: BrollResult[] = [];
        const videoRank = new Map<BrollResult, number>();
        for (let rank = 0; perSource.some((list) => rank < list.length); rank += 1) {
          for (const list of perSource) {
            const result = list[rank];
            if (!result) continue;
            const key = stockKey(result);
            if (seen.has(key) || request.used.has(key) || request.skip.has(key)) continue;
            seen.add(key);
            const vet = vetStockResult(
              {
                title: result.title,
                tags: result.tags,
                author: result.author,
                site: result.site,
                provider: result.provider,
              },
              request.plan.entities,
            );
            const reused = request.avoid.get(key);
            const entry: Technical = {
              result,
              key,
              score: 0,
              ...(vet.reject ? { blocked: vet.reject } : {}),
              ...(reused !== undefined ? { reused } : {}),
            };
            if ((result.kind ?? "video") === "image") {
              entry.score =
                imageScore(result, rank, request) - vet.cost - (reused !== undefined ? 4 : 0);
            } else {
              videos.push(result);
              videoRank.set(result, rank);
              entry.score = -vet.cost - (reused !== undefined ? 4 : 0);
            }
            if (vet.reject) rejected.push(entry);
            else technical.push(entry);
          }
        }
        if (videos.length > 0) {
          const scored = new Map(
            scoreStockVideos(videos, {
              neededSec: request.neededSec,
              orientation: request.orientation,
              output: request.output,
            }).map((item) => [item.result, item.score]),
          );
          for (const entry of technical) {
            const score = scored.get(entry.result);
            if (score !== undefined) entry.score += score;
            else if ((entry.result.kind ?? "video") === "video") entry.score -= 10;
          }
        }
        rungs.push({ rung, found: technical.length });
        const best = [...technical].sort((a, b) => b.score - a.score).slice(0, 8);
        if (best.length === 0) continue;

        let verdicts: Verdict[] | undefined;
        if (!aiOff) {
          let pictures: (string | null)[] = [];
          if (vision && options.projectDir) {
            status(thAi.broll.lookingAt(best.length, rung.query));
            pictures = await frames(
              options.projectDir,
              best.map((entry) => entry.result),
            ).catch(() => []);
          } else {
            status(thAi.broll.comparingTitles(rung.query));
          }
          try {
            const answer = await checkCandidates(
              {
                context: options.context,
                line: request.line,
                mustShow: request.plan.mustShow,
                entities: request.plan.entities,
                level: rung.level,
                vision,
                candidates: best.map((entry, i) => ({
                  key: entry.key,
                  kind: entry.result.kind ?? "video",
                  source: entry.result.site || entry.result.provider,
                  title: entry.result.title ?? "",
                  tags: entry.result.tags ?? [],
                  ...(pictures[i] ? { picture: pictures[i]! } : {}),
                })),
              },
              options.step,
            );
            verdicts = answer.verdicts;
            mode = answer.mode;
            if (vision && answer.mode === "text") notes.push(thAi.broll.noVisionNote);
          } catch (error) {
            if (isErrorRecord(error) && error.code === "cancelled") throw error;
            switchOff(error);
            notes.push(thAi.broll.checkFailed(normalizeError(error).message));
          }
        }
        if (!verdicts) {
          verdicts = heuristicVerdicts({
            entities: request.plan.entities,
            level: rung.level,
            candidates: best.map((entry) => ({
              key: entry.key,
              kind: entry.result.kind ?? "video",
              source: entry.result.provider,
              title: entry.result.title ?? "",
              tags: entry.result.tags ?? [],
            })),
          });
          mode = "heuristic";
        }
        const judged = best.map((technical, i) => ({ technical, verdict: verdicts![i]! }));
        checked.push(...judged);
        const acceptable = (item: (typeof judged)[number]) =>
          !item.technical.blocked &&
          !item.verdict.reject &&
          item.verdict.relevant &&
          (item.verdict.mode === "heuristic" || item.verdict.score >= 5);
        const ordered = [...judged].sort(
          (a, b) =>
            Number(acceptable(b)) - Number(acceptable(a)) ||
            Number(a.technical.reused !== undefined) - Number(b.technical.reused !== undefined) ||
            b.verdict.score + 0.3 * b.technical.score - (a.verdict.score + 0.3 * a.technical.score),
        );
        const fresh = ordered.find(
          (item) => acceptable(item) && item.technical.reused === undefined,
        );
        if (fresh) {
          return finish({ pick: fresh.technical, rung });
        }
        const reused = ordered.find((item) => acceptable(item));
        if (reused && !reusedPick) reusedPick = reused.technical;
      }

      if (reusedPick) {
        notes.push(thAi.broll.reusedNote);
        return finish({ pick: reusedPick });
      }
      return finish({});

      function finish(found: { pick?: Technical; rung?: LadderRung }): BrollFindResult {
        const pickNotes = [...notes];
        if (found.pick?.reused !== undefined) pickNotes.push(reuseNote(found.pick.reused));
        return {
          ...(found.pick
            ? {
                pick: {
                  result: found.pick.result,
                  ...(found.rung
                    ? {
                        found: `เจอจากคำค้น "${found.rung.query}" (${SEARCH_LEVEL_LABELS[found.rung.level]})`,
                      }
                    : {}),
                },
              }
            : {}),
          checked: checked.map((item): CheckedCandidate => ({
            key: item.technical.key,
            result: item.technical.result,
            verdict: item.verdict,
            text: verdictText(item.verdict),
            ...(item.technical.reused !== undefined ? { reused: item.technical.reused } : {}),
          })),
          rejected: rejected.map((entry) => ({ key: entry.key, reject: entry.blocked })),
          errors,
          ...(mode ? { mode } : {}),
          notes: [...new Set(pickNotes)].join(" · "),
          rungs: rungs.map(({ rung, found: count }) => ({ ...rung, found: count })),
          sources: sources.map((source) => source.id),
        } as BrollFindResult;
      }
    },
  };
  return finder;
}

/** An error for a check the AI cannot do now. */
export const aiOffError = (): PageError => pageError("ai_off", thAi.broll.aiOff);
