// What the pickers here need from the AI b-roll finder (planning searches for many lines, then
// walking a plan's ladder with AI checks). The finder itself lives with the AI media steps; any
// object of this shape can be handed in, and without one the pickers search on their own.
import type { PageError } from "../../bridge";
import type { BrollResult, SearchPage, SearchQuery, BrollAsset } from "../../bridge/broll";
import type { BrollPlan } from "./ladder";
import type { OwnClip } from "./ownClips";
import type { FrameSize, Orientation } from "./scoring";
import type { MediaKind } from "./stockSources";

export interface BrollPlanItem {
  id: string;
  line: string;
  keyword: string;
  query: string;
}

export interface BrollFindRequest {
  id: string;
  line: string;
  keyword: string;
  plan: BrollPlan;
  /** Keys already placed in this clip or voice-over. */
  used: ReadonlySet<string>;
  /** Keys the creator turned down for this slot. */
  skip: ReadonlySet<string>;
  orientation: Orientation;
  neededSec: number;
  output: FrameSize;
  /** Keys shown in the channel's other clips (key → project title). */
  avoid: ReadonlyMap<string, string>;
  /** The kind to look for first. */
  kind: MediaKind;
}

export interface BrollFindResult {
  pick?: { result: BrollResult; found?: string };
  /** Candidates that went to the check (empty when every search failed or found nothing). */
  checked?: readonly unknown[];
  rejected?: readonly unknown[];
  errors: readonly PageError[];
  mode?: "vision" | "text" | "heuristic";
  notes?: string;
}

export interface BrollFinder {
  plan(
    items: readonly BrollPlanItem[],
    ownClips: readonly OwnClip[],
  ): Promise<Record<string, BrollPlan>>;
  find(request: BrollFindRequest): Promise<BrollFindResult>;
}

export type StockSearchFn = (query: SearchQuery) => Promise<SearchPage>;

export type StockDownloadFn = (
  projectDir: string,
  result: BrollResult,
  jobId: string,
  output: FrameSize,
  still: boolean,
) => Promise<BrollAsset>;

export type CancelJobFn = (jobId: string) => Promise<unknown>;

/**
 * A finder answer with nothing found and only failures means the search itself failed (no key,
 * rate limit, no network); that is worth telling the creator rather than "nothing found".
 */
export function findFailure(result: BrollFindResult): PageError | undefined {
  if (result.pick) return undefined;
  if ((result.checked?.length ?? 0) > 0 || (result.rejected?.length ?? 0) > 0) return undefined;
  return result.errors[0];
}
