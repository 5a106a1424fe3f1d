// Stock footage outside the shell: searches are checked like the back end checks them and find
// nothing (the page never calls the catalogues itself); downloads and matting need the app. The
// answers have the back end's reply types.
import { emptySearchError, noStockKeyError, unsupportedError } from "../errors";
import { secretKeyName } from "../shapes/aiCatalog";
import type { CommandArgs, SearchPage } from "../commands.gen";
import { hasSecret } from "./secrets";
import type { FakeAnswers } from "./table";

const ATTRIBUTIONS: Record<string, { text: string; url: string }> = {
  pexels: { text: "วิดีโอจาก Pexels", url: "https://www.pexels.com" },
  pixabay: { text: "วิดีโอจาก Pixabay", url: "https://pixabay.com/" },
  openverse: {
    text: "ภาพ CC จาก Openverse (Openverse ไม่ได้รับรองแอปนี้)",
    url: "https://openverse.org",
  },
  wikimedia: {
    text: "ภาพจาก Wikimedia Commons (เฉพาะ CC0 / CC BY / CC BY-SA / สาธารณสมบัติ)",
    url: "https://commons.wikimedia.org/",
  },
};

function search({ query }: CommandArgs["broll_search"]): SearchPage {
  const source = (query.source ?? "pexels").trim().toLowerCase() || "pexels";
  if ((source === "pexels" || source === "pixabay") && !hasSecret(secretKeyName(source))) {
    throw noStockKeyError(source);
  }
  if (query.query.trim() === "") throw emptySearchError();
  // The page has no catalogue of its own to answer from.
  return {
    provider: source,
    results: [],
    page: query.page ?? 1,
    perPage: query.perPage ?? 24,
    totalResults: 0,
    hasNext: false,
    rateLimitRemaining: null,
    attribution: ATTRIBUTIONS[source] ?? { text: "", url: "" },
    cached: false,
  };
}

export const brollAnswers: FakeAnswers = {
  broll_search: search,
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
