// The shapes of the stock-footage replies the page relies on, checked with zod, and the search
// query: written by hand until the handlers register their reply types. Nothing here calls the
// back end, so the fake back end may use them.
import { th } from "../../i18n/th";
import { z } from "../../lib/zod";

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

export const STOCK_PROVIDERS = ["pexels", "pixabay", "wikimedia", "openverse"] as const;
export type StockProvider = (typeof STOCK_PROVIDERS)[number];

export const videoFileSchema = z.looseObject({
  link: z.string(),
  width: z.number(),
  height: z.number(),
});
export type VideoFile = z.infer<typeof videoFileSchema>;

export const brollResultSchema = z.looseObject({
  id: z.string(),
  provider: z.enum(STOCK_PROVIDERS),
  previewUrl: z.string(),
  thumbUrl: z.string(),
  width: z.number(),
  height: z.number(),
  durationSec: z.number(),
  author: z.string(),
  authorUrl: z.string(),
  license: z.string(),
  pageUrl: z.string(),
  files: z.array(videoFileSchema),
  kind: z.optional(z.enum(["video", "image"])),
  title: z.optional(z.string()),
  tags: z.optional(z.array(z.string())),
  licenseUrl: z.optional(z.string()),
  shareAlike: z.optional(z.boolean()),
  site: z.optional(z.string()),
});
export type BrollResult = z.infer<typeof brollResultSchema>;

export const searchPageSchema = z.looseObject({
  provider: z.enum(STOCK_PROVIDERS),
  results: z.array(brollResultSchema),
  page: z.number(),
  perPage: z.number(),
  totalResults: z.number(),
  hasNext: z.boolean(),
  rateLimitRemaining: z.nullable(z.number()),
  attribution: z.unknown(),
  cached: z.boolean(),
});
export type SearchPage = z.infer<typeof searchPageSchema>;
