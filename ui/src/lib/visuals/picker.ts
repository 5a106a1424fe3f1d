// The b-roll picker's search rules: which catalogue and kind each request asks, how the filter
// chips move together, how the answers of several catalogues merge into one grid, and a search
// run where a newer search voids the answers of an older one.
import { normalizeError } from "../../bridge";
import {
  type BrollResult,
  type SearchPage,
  type SearchQuery,
  type StockStyle,
} from "../../bridge/broll";
import type { MediaKind, StockSearchSource } from "./stockSources";

export type SourceChoice = "all" | StockSearchSource["id"];
export type KindChoice = "all" | MediaKind;

export interface PickerFilter {
  source: SourceChoice;
  kind: KindChoice;
  style: StockStyle;
}

/** The kind each look implies: animation is video, drawings are stills. */
export const STYLE_KIND: Record<StockStyle, MediaKind | undefined> = {
  real: undefined,
  animation: "video",
  vector: "image",
  illustration: "image",
};

export const IMAGES_PER_PAGE = 12;
export const VIDEOS_PER_PAGE = 18;

export interface PickerRequest {
  source: StockSearchSource["id"];
  kind: MediaKind;
  style?: StockStyle;
}

/** The looks other than real footage that any of the catalogues offers. */
export function offeredStyles(sources: readonly StockSearchSource[]): StockStyle[] {
  const styles = new Set(sources.flatMap((s) => s.styles ?? []));
  return (["animation", "vector", "illustration"] as const).filter((s) => styles.has(s));
}

function fitsStyle(source: StockSearchSource, style: StockStyle): boolean {
  return style === "real" || (source.styles ?? []).includes(style);
}

/** A look other than real selects the first catalogue offering it and the kind it implies. */
export function chooseStyle(
  filter: PickerFilter,
  style: StockStyle,
  sources: readonly StockSearchSource[],
): PickerFilter {
  if (style === "real") return { ...filter, style };
  const first = sources.find((s) => fitsStyle(s, style));
  return { source: first?.id ?? filter.source, kind: STYLE_KIND[style] ?? filter.kind, style };
}

/** A catalogue or kind that does not fit the current look sets the look back to real. */
export function chooseFilter(
  filter: PickerFilter,
  change: { source?: SourceChoice; kind?: KindChoice },
  sources: readonly StockSearchSource[],
): PickerFilter {
  const next = { ...filter, ...change };
  if (next.style === "real") return next;
  const source = sources.find((s) => s.id === next.source);
  const sourceFits = next.source !== "all" && !!source && fitsStyle(source, next.style);
  const kindFits = next.kind === STYLE_KIND[next.style];
  return sourceFits && kindFits ? next : { ...next, style: "real" };
}

/** One request per catalogue and kind the filter asks. */
export function pickerRequests(
  filter: PickerFilter,
  sources: readonly StockSearchSource[],
): PickerRequest[] {
  if (filter.style !== "real") {
    const kind = STYLE_KIND[filter.style] ?? "video";
    return sources
      .filter((s) => fitsStyle(s, filter.style) && s.kinds.includes(kind))
      .map((s) => ({ source: s.id, kind, style: filter.style }));
  }
  const chosen = filter.source === "all" ? sources : sources.filter((s) => s.id === filter.source);
  const out: PickerRequest[] = [];
  for (const source of chosen) {
    const kind = filter.kind === "all" ? source.kinds[0] : filter.kind;
    if (kind && source.kinds.includes(kind)) out.push({ source: source.id, kind });
  }
  return out;
}

export function pickerQuery(
  request: PickerRequest,
  query: string,
  page: number,
  options: { orientation: SearchQuery["orientation"]; minDurationSec: number },
): SearchQuery {
  return {
    query,
    source: request.source,
    kind: request.kind,
    ...(request.style ? { style: request.style } : {}),
    page,
    perPage: request.kind === "image" ? IMAGES_PER_PAGE : VIDEOS_PER_PAGE,
    orientation: options.orientation,
    minDurationSec: options.minDurationSec,
  };
}

const hitKey = (r: BrollResult): string => `${r.provider}:${r.id}`;

/** The first hit of each batch, then the second of each, …, each provider id once. */
export function interleave(batches: readonly (readonly BrollResult[])[]): BrollResult[] {
  const seen = new Set<string>();
  const out: BrollResult[] = [];
  const longest = Math.max(0, ...batches.map((b) => b.length));
  for (let i = 0; i < longest; i++) {
    for (const batch of batches) {
      const hit = batch[i];
      if (!hit || seen.has(hitKey(hit))) continue;
      seen.add(hitKey(hit));
      out.push(hit);
    }
  }
  return out;
}

export interface SourceFailure {
  source: string;
  code: string;
  message: string;
}

export interface Batch {
  request: PickerRequest;
  page: SearchPage;
  more: boolean;
}

export interface PickerResults {
  batches: Batch[];
  results: BrollResult[];
  failures: SourceFailure[];
  /** The first failure, when no catalogue answered. */
  error?: SourceFailure;
}

/** Each distinct attribution of the batches, in order. */
export function attributions(batches: readonly Batch[]): { text: string; url: string }[] {
  const seen = new Set<string>();
  const out: { text: string; url: string }[] = [];
  for (const { page } of batches) {
    const a = page.attribution;
    if (!a?.text || seen.has(a.text)) continue;
    seen.add(a.text);
    out.push({ text: a.text, url: a.url });
  }
  return out;
}

/**
 * Catalogues of AI-checked hits that no attribution link above the grid names yet (their
 * search batches carry none), in the order the hits came.
 */
export function unlinkedSources(batches: readonly Batch[], providers: readonly string[]): string[] {
  const linked = new Set(
    batches.filter((b) => b.page.attribution?.url).map((b) => b.request.source as string),
  );
  return [...new Set(providers)].filter((provider) => !linked.has(provider));
}

type Search = (query: SearchQuery) => Promise<SearchPage>;

/**
 * The picker's searches. Each `search` starts a new generation; answers of an older one come
 * back as null so the caller keeps what it shows.
 */
export class PickerSearch {
  private generation = 0;
  private current: { query: string; pages: Map<PickerRequest, number> } | undefined;

  constructor(
    private readonly run: Search,
    private readonly options: { orientation: SearchQuery["orientation"]; minDurationSec: number },
  ) {}

  async search(query: string, requests: readonly PickerRequest[]): Promise<PickerResults | null> {
    const generation = ++this.generation;
    this.current = { query, pages: new Map() };
    const settled = await this.ask(
      requests.map((r) => ({ request: r, page: 1 })),
      query,
    );
    if (generation !== this.generation) return null;
    return this.merge([], settled);
  }

  /** The next page of every batch that reported more; the rest stay as they were. */
  async more(shown: PickerResults): Promise<PickerResults | null> {
    const generation = this.generation;
    const current = this.current;
    if (!current) return shown;
    const asks = shown.batches
      .filter((b) => b.more)
      .map((b) => ({ request: b.request, page: b.page.page + 1 }));
    const settled = await this.ask(asks, current.query);
    if (generation !== this.generation) return null;
    const answered = new Set(settled.flatMap((s) => ("page" in s ? [s.request] : [])));
    const kept = shown.batches.map((b) => (answered.has(b.request) ? { ...b, more: false } : b));
    return this.merge(kept, settled);
  }

  private ask(
    asks: readonly { request: PickerRequest; page: number }[],
    query: string,
  ): Promise<({ request: PickerRequest; page: SearchPage } | { failure: SourceFailure })[]> {
    return Promise.all(
      asks.map(({ request, page }) =>
        this.run(pickerQuery(request, query, page, this.options)).then(
          (answer) => ({ request, page: answer }),
          (error: unknown) => {
            const e = normalizeError(error);
            return { failure: { source: request.source, code: e.code, message: e.message } };
          },
        ),
      ),
    );
  }

  private merge(
    kept: Batch[],
    settled: ({ request: PickerRequest; page: SearchPage } | { failure: SourceFailure })[],
  ): PickerResults {
    const batches = [...kept];
    const failures: SourceFailure[] = [];
    for (const s of settled) {
      if ("failure" in s) failures.push(s.failure);
      else batches.push({ request: s.request, page: s.page, more: s.page.hasNext });
    }
    const fresh = batches.slice(kept.length);
    const results = [
      ...interleave(kept.map((b) => b.page.results)),
      ...interleave(fresh.map((b) => b.page.results)),
    ];
    const unique = interleave([results]);
    const error = batches.length === 0 && failures[0] ? failures[0] : undefined;
    return { batches, results: unique, failures, ...(error ? { error } : {}) };
  }
}
