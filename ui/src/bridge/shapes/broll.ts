// The stock-footage shapes the page relies on: the search it asks for, the hit it holds and sends
// back, and the catalogue names the page narrows in a search page's reply (the generated
// validator has checked the rest). Nothing here calls the back end, so the fake back end may use
// them.
import { thTools } from "../../i18n/thTools";
import { z } from "../zod";
import type {
  BrollDownloadReply,
  BrollResultInput,
  MatteResult,
  SearchPage as SearchPageReply,
  SearchQuery as SearchQueryArgs,
} from "../commands.gen";

export type StockStyle = keyof typeof thTools.broll.styles;

export const STOCK_PROVIDERS = ["pexels", "pixabay", "wikimedia", "openverse"] as const;
export type StockProvider = (typeof STOCK_PROVIDERS)[number];

/** The search as the page asks for it: the command's query, the catalogue named by its id. */
export type SearchQuery = Omit<SearchQueryArgs, "source"> & { source?: StockProvider };

/**
 * A hit as the page holds it and sends it back to the preview, download and frame commands: the
 * search's hit, whose members after `files` the back end also takes when they are left out.
 */
export type BrollResult = BrollResultInput & { provider: StockProvider };
export type VideoFile = BrollResult["files"][number];

/** The catalogue names of a search page, which the table holds as texts. */
export const searchProvidersSchema = z.looseObject({
  provider: z.enum(STOCK_PROVIDERS),
  results: z.array(z.looseObject({ provider: z.enum(STOCK_PROVIDERS) })),
});

/** A page of hits as the page holds it. */
export type SearchPage = Omit<SearchPageReply, "provider" | "results"> & {
  provider: StockProvider;
  results: BrollResult[];
};

/** A downloaded hit in the project: the clip, or the photo and (unless kept still) its clip. */
export type BrollAsset = BrollDownloadReply;

/** What the page reads of a cut-out: its file and key, whether it was made before, and how. */
export type MatteSegment = Pick<
  MatteResult,
  "path" | "key" | "cached" | "frames" | "provider" | "speedFps" | "elapsedSec"
>;
