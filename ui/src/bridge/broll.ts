// Stock footage and background matting. Searches, previews and downloads run in the back end,
// which holds the keys and makes every outside call.
import { assetUrl } from "./assets";
import { pageError, unsupportedError } from "./errors";
import { invoke } from "./invoke";
import { isInShell } from "./internals";
import { secretHas, secretKeyName } from "./secrets";
import { th } from "../i18n/th";

export type StockProvider = "pexels" | "pixabay" | "wikimedia" | "openverse";
export type StockStyle = keyof typeof th.broll.styles;

export interface SearchQuery {
  query: string;
  source?: StockProvider;
  kind?: "video" | "image";
  style?: StockStyle;
  orientation?: "portrait" | "landscape" | "square" | "any";
  minDurationSec?: number;
  page?: number;
  perPage?: number;
}

export interface VideoFile {
  link: string;
  width: number;
  height: number;
  [more: string]: unknown;
}

export interface BrollResult {
  id: string;
  provider: StockProvider;
  previewUrl: string;
  thumbUrl: string;
  width: number;
  height: number;
  durationSec: number;
  author: string;
  authorUrl: string;
  license: string;
  pageUrl: string;
  files: VideoFile[];
  kind?: "video" | "image";
  title?: string;
  tags?: string[];
  licenseUrl?: string;
  shareAlike?: boolean;
  site?: string;
}

export interface SearchPage {
  provider: StockProvider;
  results: BrollResult[];
  page: number;
  perPage: number;
  totalResults: number;
  hasNext: boolean;
  rateLimitRemaining: number | null;
  attribution: unknown;
  cached: boolean;
}

/** The looks a search can ask for: real footage and animation are clips, the others images. */
export const STOCK_STYLES: readonly { id: StockStyle; label: string; kind: "video" | "image" }[] = [
  { id: "real", label: th.broll.styles.real, kind: "video" },
  { id: "animation", label: th.broll.styles.animation, kind: "video" },
  { id: "vector", label: th.broll.styles.vector, kind: "image" },
  { id: "illustration", label: th.broll.styles.illustration, kind: "image" },
];

export async function brollSearch(query: SearchQuery): Promise<SearchPage> {
  if (isInShell()) return invoke<SearchPage>("broll_search", { query });
  const source = query.source ?? "pexels";
  const emptyPage: SearchPage = {
    provider: source,
    results: [],
    page: query.page ?? 1,
    perPage: query.perPage ?? 24,
    totalResults: 0,
    hasNext: false,
    rateLimitRemaining: null,
    attribution: null,
    cached: false,
  };
  if (query.query.trim() === "") throw pageError("invalid_request", th.errors.emptySearch);
  if (source === "pexels" && !(await secretHas(secretKeyName("pexels")))) {
    throw pageError("no_key", th.errors.noPexelsKey);
  }
  if (source === "pixabay" && !(await secretHas(secretKeyName("pixabay")))) {
    throw pageError("no_key", th.errors.noPixabayKey);
  }
  // Openverse has no videos, and the page has no catalogue of its own to answer from.
  return emptyPage;
}

const MAX_PREVIEWS_AT_ONCE = 6;
let previewsRunning = 0;
const previewQueue: (() => void)[] = [];
const previewsInFlight = new Map<string, Promise<string>>();

async function withPreviewSlot<T>(work: () => Promise<T>): Promise<T> {
  if (previewsRunning >= MAX_PREVIEWS_AT_ONCE) {
    await new Promise<void>((resolve) => previewQueue.push(resolve));
  } else {
    previewsRunning += 1;
  }
  try {
    return await work();
  } finally {
    const next = previewQueue.shift();
    // The slot passes straight to the next waiter, so the count stays put.
    if (next) next();
    else previewsRunning -= 1;
  }
}

/**
 * The thumbnail or preview clip of a hit as a loadable URL. At most six run at once; requests
 * for the same hit, kind and refresh flag share one call.
 */
export function brollPreview(
  result: BrollResult,
  kind: "thumb" | "video",
  refresh = false,
): Promise<string> {
  if (kind === "video" && !result.previewUrl) return Promise.resolve("");
  // Outside the shell nothing is fetched: the page never loads from the catalogues itself.
  if (!isInShell()) return Promise.resolve("");
  const key = JSON.stringify([result.provider, result.id, kind, refresh]);
  const shared = previewsInFlight.get(key);
  if (shared) return shared;
  const pending = withPreviewSlot(() => invoke<string>("broll_preview", { result, kind, refresh }))
    .then((path) => {
      const url = assetUrl(path);
      return refresh ? `${url}${url.includes("?") ? "&" : "?"}r=${Date.now()}` : url;
    })
    .finally(() => previewsInFlight.delete(key));
  previewsInFlight.set(key, pending);
  return pending;
}

const MAX_AI_FRAMES = 10;

/** Small frames of the first ten hits for the model's check (null where none). */
export function brollAiFrames(
  projectDir: string,
  results: BrollResult[],
): Promise<(string | null)[]> {
  const first = results.slice(0, MAX_AI_FRAMES);
  if (isInShell()) return invoke("broll_ai_frames", { projectDir, results: first });
  return Promise.resolve(first.map(() => null));
}

export interface BrollAsset {
  path: string;
  duration: number;
  credit: string;
  [more: string]: unknown;
}

export function brollDownload(
  projectDir: string,
  result: BrollResult,
  jobId: string,
  output: { width: number; height: number } = { width: 1080, height: 1920 },
  still = false,
): Promise<BrollAsset> {
  if (isInShell())
    return invoke<BrollAsset>("broll_download", { projectDir, result, jobId, output, still });
  return Promise.reject(unsupportedError());
}

export function brollCredits(projectDir: string): Promise<{ items: unknown[]; lines: string[] }> {
  if (isInShell()) return invoke("broll_credits", { projectDir });
  return Promise.resolve({ items: [], lines: [] });
}

export function matteSegment(
  projectDir: string,
  sourcePath: string,
  start: number,
  end: number,
  jobId: string,
  options: Record<string, unknown> = {},
): Promise<Record<string, unknown>> {
  if (isInShell())
    return invoke("matte_segment", { projectDir, sourcePath, start, end, jobId, options });
  return Promise.reject(unsupportedError());
}

export interface MattePreviewRequest {
  sourcePath: string;
  start: number;
  end: number;
  brollPath: string;
  zoom: number;
  width: number;
  height: number;
  fit: string;
}

export function mattePreview(
  projectDir: string,
  request: MattePreviewRequest,
  jobId: string,
): Promise<Record<string, unknown>> {
  if (isInShell()) return invoke("matte_preview", { projectDir, request, jobId });
  return Promise.reject(unsupportedError());
}

const SITE_NAMES: Record<StockProvider, string> = {
  pexels: "Pexels",
  pixabay: "Pixabay",
  wikimedia: "Wikimedia Commons",
  openverse: "Openverse",
};

const siteOf = (result: BrollResult): string => result.site || SITE_NAMES[result.provider];

/** The credit line of a downloaded hit, for the video's description. */
export function creditLine(result: BrollResult): string {
  const what = (result.kind ?? "video") === "image" ? "Photo" : "Video";
  const site = siteOf(result);
  if (result.provider === "pexels" || result.provider === "pixabay") {
    return `${what} by ${result.author} on ${site}: ${result.pageUrl}`;
  }
  const title = result.title ? ` "${result.title}"` : "";
  const licence = result.licenseUrl ? `${result.license} (${result.licenseUrl})` : result.license;
  return `${what}${title} by ${result.author}, ${licence}, via ${site}: ${result.pageUrl}`;
}

export interface LicenceBadge {
  text: string;
  tone: "green" | "orange";
  note?: string;
}

const PUBLIC_DOMAIN = /^(cc0|public domain|pdm|pd)\b/i;

export function licenceBadge(result: BrollResult): LicenceBadge {
  if (result.provider === "pexels" || result.provider === "pixabay") {
    return {
      text: `${th.broll.freeLicencePrefix}${siteOf(result)}${th.broll.freeLicenceSuffix}`,
      tone: "green",
      note: th.broll.freeLicenceNote,
    };
  }
  if (result.shareAlike)
    return { text: result.license, tone: "orange", note: th.broll.shareAlikeNote };
  if (PUBLIC_DOMAIN.test(result.license.trim())) {
    return { text: result.license, tone: "green", note: th.broll.publicDomainNote };
  }
  return { text: result.license, tone: "green" };
}
