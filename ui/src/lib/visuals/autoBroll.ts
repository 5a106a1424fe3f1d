// Fills the empty b-roll slots of a footage clip: the creator's own picture clips first (each
// at most twice), then stock, through the AI finder when one is given or a plain scored search
// otherwise. Every pick or failure is handed to the caller as it happens, so a long run that
// stops half-way keeps what it found.
import {
  cancelledError,
  newJobId as bridgeNewJobId,
  normalizeError,
  pageError,
  type PageError,
} from "../../bridge";
import { brollDownload, brollSearch, type BrollAsset, type BrollResult } from "../../bridge/broll";
import { mediaCancel } from "../../bridge/media";
import {
  findFailure,
  type BrollFinder,
  type CancelJobFn,
  type StockDownloadFn,
  type StockSearchFn,
} from "./finder";
import { foundText, planFromLine, type BrollPlan } from "./ladder";
import { bestOwnMatch, bestWindow, type OwnClip } from "./ownClips";
import { scoreStockVideos, stockKey, type FrameSize, type Orientation } from "./scoring";
import { enabledStockSources } from "./stockSources";
import { thTools } from "../../i18n/thTools";

/** One slot to fill, as read from the clip's cut plan and its saved b-roll entries. */
export interface AutoBrollSlot {
  /** The slot's key, also the id of its b-roll entry. */
  id: string;
  sceneId: string;
  keyword: string;
  query: string;
  /** The words spoken over the slot. */
  line: string;
  durationSec: number;
  /** Whether the scene shows the speaker (has speech). */
  speech: boolean;
  /** A slot added to fill a long stretch without pictures; no result just leaves it empty. */
  fill?: boolean;
  look?: "bubble";
}

/** A creator's clip already placed as b-roll: which stretch of it is taken. */
export interface OwnUse {
  clipId: string;
  start: number;
  end: number;
}

export interface StockCredit {
  provider: string;
  author: string;
  authorUrl: string;
  pageUrl: string;
  license: string;
  kind?: "image";
  title?: string;
  licenseUrl?: string;
  shareAlike?: boolean;
  site?: string;
}

export interface BrollEntryAsset {
  kind: "stock" | "own" | "local";
  path: string;
  relPath?: string;
  label: string;
  durationSec: number;
  width?: number;
  height?: number;
  key?: string;
  credit?: StockCredit;
  sourceId?: string;
  fileStart?: number;
}

/** Fields of the slot's b-roll entry that a pick or a failure sets. */
export interface BrollEntryPatch {
  asset?: BrollEntryAsset;
  matte?: boolean;
  bubble?: boolean;
  zoom?: number;
  auto?: boolean;
  found?: string;
  autoError?: string;
  ownNote?: string;
}

export interface AutoBrollFailure {
  slotId: string;
  error: PageError;
}

export interface AutoBrollResult {
  picked: { slotId: string; patch: BrollEntryPatch }[];
  ownPicked: number;
  failed: AutoBrollFailure[];
  /** The error code that ended the run early (`cancelled` when the creator stopped it). */
  stopped?: string;
}

export interface AutoBrollOptions {
  projectDir: string;
  slots: readonly AutoBrollSlot[];
  orientation: Orientation;
  output: FrameSize;
  /** The channel's defaults: speaker cut out in front, or in a bubble, during b-roll. */
  matteDefault: boolean;
  bubbleDefault: boolean;
  ownClips?: readonly OwnClip[];
  /** Own clips already placed in this clip's other entries. */
  ownUses?: readonly OwnUse[];
  /** Stock keys already placed in this clip. */
  usedKeys?: ReadonlySet<string>;
  /** Stock keys used in the channel's other clips (key → project title). */
  avoidKeys?: ReadonlyMap<string, string>;
  search?: StockSearchFn;
  download?: StockDownloadFn;
  cancelJob?: CancelJobFn;
  newJobId?: () => string;
  finder?: BrollFinder;
  signal?: AbortSignal;
  /** Milliseconds; only tests change these. */
  searchTimeoutMs?: number;
  downloadTimeoutMs?: number;
  onStatus?: (text: string) => void;
  onProgress?: (progress: { done: number; total: number; keyword: string }) => void;
  /** Called once per slot with what to store on its entry. */
  onSlot?: (slotId: string, patch: BrollEntryPatch) => void;
}

export const AUTO_BROLL_TEXTS = thTools.autoBroll;

/** Failures that no other slot can get past: every later search would fail the same way. */
export const RUN_STOPPING_CODES: ReadonlySet<string> = new Set([
  "no_key",
  "unauthorized",
  "rate_limited",
  "keychain",
]);

const MAX_OWN_USES = 2;
const MIN_OWN_SCORE = 3;
const MIN_OWN_SEC = 1;
const SEARCH_TIMEOUT_MS = 30_000;
const DOWNLOAD_TIMEOUT_MS = 180_000;
const SEARCH_PER_PAGE = 15;
const OWN_ZOOM = 1;
const STOCK_ZOOM = 1.15;

const round3 = (value: number): number => Math.round(value * 1000) / 1000;

const timeoutError = (): PageError => pageError("timeout", AUTO_BROLL_TEXTS.timeout);
const noResultsError = (what: string): PageError =>
  pageError("no_results", AUTO_BROLL_TEXTS.noResults + what);

/** Rejects with the time-out error when the work takes longer than `ms`. */
function withTimeout<T>(work: Promise<T>, ms: number, onTimeout?: () => void): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => {
      onTimeout?.();
      reject(timeoutError());
    }, ms);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

function creditOf(result: BrollResult): StockCredit {
  const credit: StockCredit = {
    provider: result.provider,
    author: result.author,
    authorUrl: result.authorUrl,
    pageUrl: result.pageUrl,
    license: result.license,
  };
  if (result.kind === "image") credit.kind = "image";
  if (result.title) credit.title = result.title;
  if (result.licenseUrl) credit.licenseUrl = result.licenseUrl;
  if (result.shareAlike) credit.shareAlike = true;
  if (result.site) credit.site = result.site;
  return credit;
}

export function stockAsset(result: BrollResult, asset: BrollAsset): BrollEntryAsset {
  const relPath = typeof asset.relPath === "string" ? asset.relPath : undefined;
  return {
    kind: "stock",
    path: asset.path,
    ...(relPath ? { relPath } : {}),
    label: result.author,
    durationSec: asset.durationSec > 0 ? asset.durationSec : result.durationSec,
    width: result.width,
    height: result.height,
    key: stockKey(result),
    credit: creditOf(result),
  };
}

/**
 * The first free stretch of the clip's best window, at least `needSec` long, outside the
 * stretches already taken.
 */
export function freeOwnRange(
  clip: OwnClip,
  taken: readonly OwnUse[],
  needSec: number,
): { start: number; end: number } | undefined {
  const window = bestWindow(clip);
  const need = Math.max(MIN_OWN_SEC, needSec);
  const busy = taken
    .filter((use) => use.clipId === clip.id && use.end > window.start && use.start < window.end)
    .sort((a, b) => a.start - b.start);
  let cursor = window.start;
  for (const use of busy) {
    if (use.start - cursor >= need) break;
    cursor = Math.max(cursor, use.end);
  }
  if (window.end - cursor + 1e-9 < need) return undefined;
  return { start: round3(cursor), end: round3(cursor + need) };
}

type OwnChoice =
  { clip: OwnClip; range: { start: number; end: number }; note: string } | { note: string };

function chooseOwn(
  slot: AutoBrollSlot,
  plan: BrollPlan | undefined,
  clips: readonly OwnClip[],
  uses: readonly OwnUse[],
): OwnChoice | undefined {
  if (clips.length === 0) return undefined;
  const useCount = (clip: OwnClip): number => uses.filter((use) => use.clipId === clip.id).length;
  const place = (clip: OwnClip, note: string): OwnChoice | undefined => {
    const range = freeOwnRange(clip, uses, slot.durationSec);
    return range ? { clip, range, note } : undefined;
  };

  if (plan?.byAi) {
    const clip = plan.ownClipId ? clips.find((own) => own.id === plan.ownClipId) : undefined;
    if (!clip) return { note: AUTO_BROLL_TEXTS.ownAiNoMatch };
    if (useCount(clip) >= MAX_OWN_USES) return { note: AUTO_BROLL_TEXTS.ownUsedUp };
    return place(clip, plan.ownWhy || AUTO_BROLL_TEXTS.ownMatched);
  }

  const line = `${slot.line} ${slot.keyword}`;
  const best = bestOwnMatch(line, clips, true);
  if (!best || best.score < MIN_OWN_SCORE) return { note: AUTO_BROLL_TEXTS.ownNoMatch };
  const open = clips.filter((clip) => useCount(clip) < MAX_OWN_USES);
  const usable = bestOwnMatch(line, open, true);
  if (!usable || usable.score < MIN_OWN_SCORE) return { note: AUTO_BROLL_TEXTS.ownUsedUp };
  return place(usable.clip, AUTO_BROLL_TEXTS.ownMatched);
}

/** What one run shares: its options with the defaults filled in, and what it placed so far. */
interface Run {
  options: AutoBrollOptions;
  search: StockSearchFn;
  download: StockDownloadFn;
  cancelJob: CancelJobFn;
  makeJobId: () => string;
  searchTimeoutMs: number;
  downloadTimeoutMs: number;
  ownClips: readonly OwnClip[];
  ownUses: OwnUse[];
  usedKeys: Set<string>;
  avoid: ReadonlyMap<string, string>;
  result: AutoBrollResult;
  cancelled(): boolean;
}

function startRun(options: AutoBrollOptions): Run {
  return {
    options,
    search: options.search ?? brollSearch,
    download: options.download ?? brollDownload,
    cancelJob: options.cancelJob ?? mediaCancel,
    makeJobId: options.newJobId ?? (() => bridgeNewJobId("broll")),
    searchTimeoutMs: options.searchTimeoutMs ?? SEARCH_TIMEOUT_MS,
    downloadTimeoutMs: options.downloadTimeoutMs ?? DOWNLOAD_TIMEOUT_MS,
    ownClips: options.ownClips ?? [],
    ownUses: [...(options.ownUses ?? [])],
    usedKeys: new Set(options.usedKeys ?? []),
    avoid: options.avoidKeys ?? new Map<string, string>(),
    result: { picked: [], ownPicked: 0, failed: [] },
    cancelled: () => options.signal?.aborted === true,
  };
}

function failSlot(run: Run, slot: AutoBrollSlot, error: PageError, ownNote?: string): void {
  run.result.failed.push({ slotId: slot.id, error });
  run.options.onSlot?.(slot.id, { autoError: error.message, ...(ownNote ? { ownNote } : {}) });
}

function pickSlot(run: Run, slot: AutoBrollSlot, patch: BrollEntryPatch): void {
  run.result.picked.push({ slotId: slot.id, patch });
  run.options.onSlot?.(slot.id, patch);
}

/** The finder's plans of all slots at once; "cancelled" when the creator stopped it. */
async function planSlots(
  run: Run,
  slots: readonly AutoBrollSlot[],
): Promise<Record<string, BrollPlan> | "cancelled"> {
  const finder = run.options.finder;
  if (!finder || slots.length === 0) return {};
  run.options.onStatus?.(AUTO_BROLL_TEXTS.planning);
  try {
    return await finder.plan(
      slots.map((slot) => ({
        id: slot.id,
        line: slot.line,
        keyword: slot.keyword,
        query: slot.query,
      })),
      run.ownClips,
    );
  } catch (error) {
    // Without a plan each slot still searches with a ladder guessed from its line.
    if (normalizeError(error).code === "cancelled" || run.cancelled()) return "cancelled";
    return {};
  }
}

/** Downloads under a fresh job; a time-out or the creator's stop cancels that job. */
async function fetchHit(run: Run, hit: BrollResult): Promise<BrollAsset> {
  const { options } = run;
  const jobId = run.makeJobId();
  const cancelDownload = (): void => {
    void run.cancelJob(jobId).catch(() => undefined);
  };
  options.signal?.addEventListener("abort", cancelDownload);
  try {
    return await withTimeout(
      run.download(options.projectDir, hit, jobId, options.output, false),
      run.downloadTimeoutMs,
      cancelDownload,
    );
  } finally {
    options.signal?.removeEventListener("abort", cancelDownload);
  }
}

/** Plain search: the query, then the keyword, over each switched-on video catalogue. */
async function searchBest(run: Run, slot: AutoBrollSlot): Promise<BrollResult | undefined> {
  const { options } = run;
  const terms = [slot.query.trim(), slot.keyword.trim()].filter(
    (term, index, all) => term !== "" && all.indexOf(term) === index,
  );
  let failure: PageError | undefined;
  for (const term of terms) {
    for (const source of enabledStockSources("video")) {
      if (run.cancelled()) throw cancelledError();
      try {
        const page = await withTimeout(
          run.search({
            query: term,
            source: source.id,
            kind: "video",
            orientation: options.orientation,
            minDurationSec: Math.min(2, slot.durationSec),
            perPage: SEARCH_PER_PAGE,
            page: 1,
          }),
          run.searchTimeoutMs,
        );
        const ranked = scoreStockVideos(page.results, {
          neededSec: slot.durationSec,
          orientation: options.orientation,
          output: options.output,
          used: run.usedKeys,
          avoid: run.avoid,
        });
        if (ranked.length > 0) return ranked[0].result;
      } catch (error) {
        const record = normalizeError(error);
        if (record.code === "cancelled") throw record;
        failure ??= record;
      }
    }
  }
  if (failure) throw failure;
  return undefined;
}

/** The stock hit of a slot: through the AI finder when there is one, else a plain search. */
async function findStock(
  run: Run,
  slot: AutoBrollSlot,
  plan: BrollPlan | undefined,
): Promise<{ hit: BrollResult; found?: string } | undefined> {
  const { options } = run;
  if (!options.finder) {
    const hit = await searchBest(run, slot);
    return hit ? { hit } : undefined;
  }
  const usedPlan =
    plan ?? planFromLine({ line: slot.line, keyword: slot.keyword, query: slot.query });
  const answer = await options.finder.find({
    id: slot.id,
    line: slot.line,
    keyword: slot.keyword,
    plan: usedPlan,
    used: run.usedKeys,
    skip: new Set<string>(),
    orientation: options.orientation,
    neededSec: slot.durationSec,
    output: options.output,
    avoid: run.avoid,
    kind: "video",
  });
  const failure = findFailure(answer);
  if (failure) throw failure;
  if (!answer.pick) return undefined;
  const found =
    answer.pick.found ?? (usedPlan.ladder[0] ? foundText(usedPlan.ladder[0]) : undefined);
  return { hit: answer.pick.result, ...(found ? { found } : {}) };
}

/** Places a range of one of the creator's own clips on the slot. */
function placeOwn(
  run: Run,
  slot: AutoBrollSlot,
  own: { clip: OwnClip; range: { start: number; end: number }; note: string },
): void {
  const { clip, range } = own;
  pickSlot(run, slot, {
    asset: {
      kind: "own",
      path: clip.path,
      relPath: clip.relPath ?? clip.path,
      label: clip.name,
      durationSec: clip.durationSec,
      ...(clip.width ? { width: clip.width } : {}),
      ...(clip.height ? { height: clip.height } : {}),
      sourceId: clip.id,
      fileStart: range.start,
    },
    matte: false,
    bubble: false,
    zoom: OWN_ZOOM,
    auto: true,
    ownNote: own.note,
  });
  run.ownUses.push({ clipId: clip.id, start: range.start, end: range.end });
  run.result.ownPicked += 1;
}

/** Finds, downloads and places stock on the slot; a failure is recorded on the slot. */
async function placeStock(
  run: Run,
  slot: AutoBrollSlot,
  plan: BrollPlan | undefined,
  ownNote: string | undefined,
): Promise<void> {
  const { options } = run;
  try {
    const stock = await findStock(run, slot, plan);
    if (run.cancelled()) throw cancelledError();
    if (!stock) {
      if (slot.fill) return;
      failSlot(run, slot, noResultsError(slot.query || slot.keyword), ownNote);
      return;
    }
    const asset = await fetchHit(run, stock.hit);
    if (run.cancelled()) throw cancelledError();
    const matte = options.matteDefault && slot.speech;
    const bubble = !matte && slot.speech && (options.bubbleDefault || slot.look === "bubble");
    run.usedKeys.add(stockKey(stock.hit));
    pickSlot(run, slot, {
      asset: stockAsset(stock.hit, asset),
      matte,
      bubble,
      zoom: STOCK_ZOOM,
      auto: true,
      ...(stock.found ? { found: stock.found } : {}),
      ...(ownNote ? { ownNote } : {}),
    });
  } catch (error) {
    const record = normalizeError(error);
    if (record.code === "cancelled" || run.cancelled()) {
      run.result.stopped = "cancelled";
      return;
    }
    failSlot(run, slot, record, ownNote);
    if (RUN_STOPPING_CODES.has(record.code)) run.result.stopped = record.code;
  }
}

/** Runs the automatic pick over the slots, one after the other. */
export async function autoPickBroll(options: AutoBrollOptions): Promise<AutoBrollResult> {
  const run = startRun(options);
  const { result } = run;
  const slots = options.slots.filter(
    (slot) => slot.query.trim() !== "" || slot.keyword.trim() !== "",
  );
  const plans = await planSlots(run, slots);
  if (plans === "cancelled") return { ...result, stopped: "cancelled" };

  for (const [index, slot] of slots.entries()) {
    if (result.stopped) {
      // The same cause would fail every remaining slot; say so on each without asking again.
      const first = result.failed.find((failure) => failure.error.code === result.stopped);
      if (first) failSlot(run, slot, first.error);
      continue;
    }
    if (run.cancelled()) {
      result.stopped = "cancelled";
      break;
    }
    options.onProgress?.({ done: index, total: slots.length, keyword: slot.keyword || slot.query });
    const plan = plans[slot.id];
    const own = chooseOwn(slot, plan, run.ownClips, run.ownUses);
    if (own && "clip" in own) {
      placeOwn(run, slot, own);
      continue;
    }
    await placeStock(run, slot, plan, own?.note);
    if (result.stopped === "cancelled") break;
  }
  options.onProgress?.({ done: slots.length, total: slots.length, keyword: "" });
  return result;
}
