// Stock footage and background matting. Searches, previews and downloads run in the back end,
// which holds the keys and makes every outside call; the page checks the replies it reads.
import { assetUrl } from "./assets";
import type { MatteOptions, MattePreviewResult, MatteResult, PreviewRequest } from "./commands.gen";
import { invoke } from "./invoke";
import { PreviewJobs } from "./previewJobs";
import { checkReply } from "./reply";
import {
  searchProvidersSchema,
  type BrollAsset,
  type BrollResult,
  type MatteSegment,
  type SearchPage,
  type SearchQuery,
  type StockProvider,
  type StockStyle,
} from "./shapes/broll";
import type { BrollCreditsReply } from "./commands.gen";
import { thTools } from "../i18n/thTools";

export type {
  BrollAsset,
  BrollResult,
  MatteSegment,
  SearchPage,
  SearchQuery,
  StockProvider,
  StockStyle,
  VideoFile,
} from "./shapes/broll";

/** The looks a search can ask for: real footage and animation are clips, the others images. */
export const STOCK_STYLES: readonly { id: StockStyle; label: string; kind: "video" | "image" }[] = [
  { id: "real", label: thTools.broll.styles.real, kind: "video" },
  { id: "animation", label: thTools.broll.styles.animation, kind: "video" },
  { id: "vector", label: thTools.broll.styles.vector, kind: "image" },
  { id: "illustration", label: thTools.broll.styles.illustration, kind: "image" },
];

export function brollSearch(query: SearchQuery): Promise<SearchPage> {
  return invoke("broll_search", { query }).then((reply): SearchPage => {
    const names = checkReply("broll_search", searchProvidersSchema, reply);
    return {
      ...reply,
      provider: names.provider,
      results: reply.results.map((hit, i) => ({ ...hit, provider: names.results[i]!.provider })),
    };
  });
}

const MAX_PREVIEWS_AT_ONCE = 6;
let previewsRunning = 0;
const previewQueue: (() => void)[] = [];
const previewsInFlight = new Map<string, Promise<string>>();
const previewJobs = new PreviewJobs("brollpv");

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
 * for the same hit, kind and refresh flag share one call. A caller that stops waiting aborts
 * `signal`: once every caller has, the fetch is cancelled (one still waiting for its turn never
 * starts).
 */
export function brollPreview(
  result: BrollResult,
  kind: "thumb" | "video",
  refresh = false,
  signal?: AbortSignal,
): Promise<string> {
  if (kind === "video" && !result.previewUrl) return Promise.resolve("");
  const key = JSON.stringify([result.provider, result.id, kind, refresh]);
  const shared = previewsInFlight.get(key);
  if (shared) {
    previewJobs.join(key, signal);
    return shared;
  }
  const pending = previewJobs
    .start(key, (jobId, abandoned) =>
      withPreviewSlot(() =>
        abandoned()
          ? Promise.resolve("")
          : invoke("broll_preview", { result, kind, refresh, jobId }),
      ),
    )
    .then((path) => {
      // No file (the page never loads from the catalogues itself): nothing to show.
      if (path === "") return "";
      const url = assetUrl(path);
      return refresh ? `${url}${url.includes("?") ? "&" : "?"}r=${Date.now()}` : url;
    })
    .finally(() => previewsInFlight.delete(key));
  previewsInFlight.set(key, pending);
  previewJobs.join(key, signal);
  return pending;
}

const MAX_AI_FRAMES = 10;

/** Small frames of the first ten hits for the model's check (null where none). */
export function brollAiFrames(
  projectDir: string,
  results: BrollResult[],
): Promise<(string | null)[]> {
  return invoke("broll_ai_frames", {
    projectDir,
    results: results.slice(0, MAX_AI_FRAMES),
  });
}

export function brollDownload(
  projectDir: string,
  result: BrollResult,
  jobId: string,
  output: { width: number; height: number } = { width: 1080, height: 1920 },
  still = false,
): Promise<BrollAsset> {
  return invoke("broll_download", { projectDir, result, jobId, output, still });
}

/** The project's credits, with one ready-made credit line per downloaded hit. */
export function brollCredits(projectDir: string): Promise<BrollCreditsReply> {
  return invoke("broll_credits", { projectDir });
}

export type { MatteOptions, MattePreviewResult, MatteResult };
/** What a matte preview shows: the speaker's range of a source over a b-roll. */
export type MattePreviewRequest = PreviewRequest;

export function matteSegment(
  projectDir: string,
  sourcePath: string,
  start: number,
  end: number,
  jobId: string,
  options: MatteOptions = {},
): Promise<MatteSegment> {
  return invoke("matte_segment", { projectDir, sourcePath, start, end, jobId, options });
}

export function mattePreview(
  projectDir: string,
  request: MattePreviewRequest,
  jobId: string,
): Promise<MattePreviewResult> {
  return invoke("matte_preview", { projectDir, request, jobId });
}

const SITE_NAMES: Record<StockProvider, string> = {
  pexels: "Pexels",
  pixabay: "Pixabay",
  wikimedia: "Wikimedia Commons",
  openverse: "Openverse",
};

// A stored credit may name a catalogue the page no longer offers: its name stands for the site.
const siteOf = (result: { site?: string; provider: string }): string =>
  result.site ||
  (SITE_NAMES as Readonly<Record<string, string | undefined>>)[result.provider] ||
  result.provider;

/** What a credit line names of a hit (a stored credit's catalogue is a plain name). */
export type CreditFacts = Pick<BrollResult, "author" | "pageUrl" | "license"> &
  Partial<Pick<BrollResult, "kind" | "title" | "licenseUrl" | "site">> & { provider: string };

/** The credit line of a downloaded hit, for the video's description. */
export function creditLine(result: CreditFacts): string {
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
      text: `${thTools.broll.freeLicencePrefix}${siteOf(result)}${thTools.broll.freeLicenceSuffix}`,
      tone: "green",
      note: thTools.broll.freeLicenceNote,
    };
  }
  if (result.shareAlike)
    return { text: result.license, tone: "orange", note: thTools.broll.shareAlikeNote };
  if (PUBLIC_DOMAIN.test(result.license.trim())) {
    return { text: result.license, tone: "green", note: thTools.broll.publicDomainNote };
  }
  return { text: result.license, tone: "green" };
}
