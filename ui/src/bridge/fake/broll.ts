// Stock footage outside the shell: searches are checked like the back end checks them and find
// nothing (the page never calls the catalogues itself); downloads and matting need the app.
import { emptySearchError, noStockKeyError, unsupportedError } from "../errors";
import { secretKeyName } from "../../lib/ai/catalog";
import type { SearchPage, SearchQuery } from "../shapes/broll";
import { hasSecret } from "./secrets";
import type { FakeAnswers } from "./table";

function search(query: SearchQuery): SearchPage {
  const source = query.source ?? "pexels";
  if (query.query.trim() === "") throw emptySearchError();
  if ((source === "pexels" || source === "pixabay") && !hasSecret(secretKeyName(source))) {
    throw noStockKeyError(source);
  }
  // Openverse has no videos, and the page has no catalogue of its own to answer from.
  return {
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
}

export const brollAnswers: FakeAnswers = {
  broll_search: ({ query }) => search(query as SearchQuery),
  broll_preview: () => "",
  broll_ai_frames: ({ results }) => results.map(() => null),
  broll_download() {
    throw unsupportedError();
  },
  broll_credits: () => ({ items: [], lines: [] }),
  matte_segment() {
    throw unsupportedError();
  },
  matte_preview() {
    throw unsupportedError();
  },
};
