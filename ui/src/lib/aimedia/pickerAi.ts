// The b-roll picker's "find a fitting picture" help: the finder plans the searches for the one
// line the picker is open for, walks the ladder with its checks, and the picker shows the checked
// candidates with the AI's pick first.
import { normalizeError, type PageError } from "../../bridge";
import { type BrollResult } from "../../bridge/broll";
import { thPicker } from "../../i18n/thPicker";
import { planFromLine, type BrollPlan } from "../visuals/ladder";
import type { FrameSize, Orientation } from "../visuals/scoring";
import { rejectedSummary, type VetReject } from "../visuals/vetting";
import {
  combineEstimates,
  estimateCostFromTokens,
  estimateTokens,
  type CostEstimate,
} from "../ai/cost";
import {
  BROLL_CHECK_INSTRUCTIONS,
  BROLL_PLAN_INSTRUCTIONS,
  brollFinder,
  reuseNote,
  type CheckedCandidate,
  type FinderOptions,
  type Verdict,
} from "./broll";

const T = thPicker.ai;

/** What the caller knows of the line the picture is for. */
export interface PickerAiContext {
  context: string;
  title: string;
  line: string;
  keyword: string;
  query: string;
  topic?: string;
}

export interface PickerAiHit {
  key: string;
  result: BrollResult;
  verdict: Verdict;
  text: string;
  /** The AI's pick. */
  picked: boolean;
  warning?: string;
}

export interface PickerAiAnswer {
  hits: PickerAiHit[];
  pickKey?: string;
  found?: string;
  mode?: Verdict["mode"];
  note: string;
  errors: PageError[];
}

export interface PickerAiRequest {
  ai: PickerAiContext;
  typed: string;
  initialQuery: string;
  projectDir: string;
  orientation: Orientation;
  neededSec: number;
  output: FrameSize;
  /** Keys shown in the channel's other clips (key → project title). */
  avoid: ReadonlyMap<string, string>;
  onStatus?: (text: string) => void;
  isCancelled?: () => boolean;
  /** Replaces parts of the finder (tests). */
  finder?: Partial<FinderOptions>;
}

const PICKER_ITEM = "picker";

/** The words to search: what the creator typed when they changed it, else the caller's. */
export function aiQuery(typed: string, initialQuery: string, callerQuery: string): string {
  const own = typed.trim();
  if (own !== "" && own !== initialQuery.trim()) return own;
  return callerQuery.trim() || own;
}

/** Plans and checks the pictures for the picker's line. */
export async function pickerAiPick(request: PickerAiRequest): Promise<PickerAiAnswer> {
  const { ai } = request;
  request.onStatus?.(T.reading);
  const finder = brollFinder({
    context: ai.context,
    projectDir: request.projectDir,
    title: ai.title,
    topic: ai.topic ?? "",
    // The checker asks again from the titles when the AI source cannot see pictures.
    vision: true,
    ...(request.onStatus ? { onStatus: request.onStatus } : {}),
    ...(request.isCancelled ? { isCancelled: request.isCancelled } : {}),
    ...request.finder,
  });
  const item = {
    id: PICKER_ITEM,
    line: ai.line,
    keyword: ai.keyword,
    query: aiQuery(request.typed, request.initialQuery, ai.query),
  };
  const notes: string[] = [];
  let plan: BrollPlan | undefined;
  try {
    plan = (await finder.plan([item], []))[PICKER_ITEM];
  } catch (error) {
    if (normalizeError(error).code === "cancelled") throw error;
  }
  if (!plan) {
    plan = planFromLine(item);
    notes.push(T.planFailed);
  }
  const answer = await finder.find({
    id: PICKER_ITEM,
    line: ai.line,
    keyword: ai.keyword,
    plan,
    used: new Set<string>(),
    skip: new Set<string>(),
    orientation: request.orientation,
    neededSec: request.neededSec,
    output: request.output,
    avoid: request.avoid,
    kind: "video",
  });
  const pickKey = answer.pick
    ? (answer.checked as readonly CheckedCandidate[] | undefined)?.find(
        (candidate) => candidate.result === answer.pick!.result,
      )?.key
    : undefined;
  const hits = ((answer.checked ?? []) as readonly CheckedCandidate[]).map(
    (candidate): PickerAiHit => ({
      key: candidate.key,
      result: candidate.result,
      verdict: candidate.verdict,
      text: candidate.text,
      picked: candidate.key === pickKey,
      ...(candidate.reused !== undefined ? { warning: reuseNote(candidate.reused) } : {}),
    }),
  );
  // The pick leads the grid; the rest keep the finder's order.
  hits.sort((a, b) => Number(b.picked) - Number(a.picked));
  const rejects = ((answer.rejected ?? []) as readonly { reject?: VetReject }[]).flatMap((entry) =>
    entry.reject ? [entry.reject] : [],
  );
  if (answer.notes) notes.push(answer.notes);
  const summary = rejectedSummary(rejects);
  if (summary) notes.push(summary);
  return {
    hits,
    ...(pickKey ? { pickKey } : {}),
    ...(answer.pick?.found ? { found: answer.pick.found } : {}),
    ...(answer.mode ? { mode: answer.mode } : {}),
    note: notes.join(" · "),
    errors: [...answer.errors],
  };
}

/** The line above the checked grid. */
export function aiResultLine(answer: Pick<PickerAiAnswer, "pickKey" | "found" | "hits">): string {
  if (answer.pickKey) return T.picked(answer.found ?? "");
  return answer.hits.length > 0 ? T.noFit : T.nothing;
}

/** How the candidates were judged, after the result line (nothing when the AI saw them). */
export function aiModeText(mode: Verdict["mode"] | undefined): { text: string; title?: string } {
  if (mode === "text") return { text: T.textMode, title: T.textModeTip };
  if (mode === "heuristic") return { text: T.heuristicMode };
  return { text: "" };
}

/** The hover text of a verdict, by how it was reached. */
export function verdictTitle(mode: Verdict["mode"]): string {
  return mode === "vision" ? T.byPicture : mode === "text" ? T.byTitleTags : T.byTitleOnly;
}

// A picture the checker sees costs about as much as a short page of text.
const TOKENS_PER_PICTURE = 800;
const CANDIDATE_LINE_TOKENS = 60;
const CHECKED = 8;

/** Whether the answering AI source can look at pictures (the relay answers from text only). */
export const sourceSeesPictures = (active: string): boolean => active !== "rorov";

/** The estimate of one AI pick: planning one item plus checking 8 candidates, with their
 * pictures when the source can see them. */
export function pickerAiEstimate(
  models: { fast?: string },
  active: string,
  ai: Pick<PickerAiContext, "context" | "line">,
): CostEstimate | null {
  const model = models.fast;
  if (!model) return null;
  const vision = sourceSeesPictures(active);
  const context = estimateTokens(ai.context) + estimateTokens(ai.line);
  const plan = estimateCostFromTokens(
    model,
    estimateTokens(BROLL_PLAN_INSTRUCTIONS) + context + 80,
    300,
  );
  const check = estimateCostFromTokens(
    model,
    estimateTokens(BROLL_CHECK_INSTRUCTIONS) +
      context +
      CHECKED * CANDIDATE_LINE_TOKENS +
      (vision ? CHECKED * TOKENS_PER_PICTURE : 0),
    CHECKED * 40,
  );
  return combineEstimates([plan, check]);
}

/** What the AI pick's estimate counts. */
export const pickerAiTip = (active: string): string =>
  sourceSeesPictures(active) ? T.costTipVision : T.costTipText;
