// The stock-footage shapes the page relies on: the search it asks for, the hit it holds and sends
// back, and the zod schemas of the replies it reads, each tied to the reply type its handler
// registers (commands.gen.ts), so the two cannot drift. Nothing here calls the back end, so the
// fake back end may use them.
import { thTools } from "../../i18n/thTools";
import { z } from "../../lib/zod";
import type {
  Attribution,
  BrollCreditsReply,
  BrollDownloadReply,
  BrollResult as BrollResultReply,
  BrollResultInput,
  CommandReplies,
  Credit,
  MatteResult,
  SearchPage as SearchPageReply,
  SearchQuery as SearchQueryArgs,
  VideoFile as VideoFileReply,
} from "../commands.gen";

export type StockStyle = keyof typeof thTools.broll.styles;

export const STOCK_PROVIDERS = ["pexels", "pixabay", "wikimedia", "openverse"] as const;
export type StockProvider = (typeof STOCK_PROVIDERS)[number];

const MEDIA_KINDS = ["video", "image"] as const;

/** The search as the page asks for it: the command's query, the catalogue named by its id. */
export type SearchQuery = Omit<SearchQueryArgs, "source"> & { source?: StockProvider };

export const videoFileSchema = z.looseObject({
  link: z.string(),
  width: z.number(),
  height: z.number(),
  fps: z.nullable(z.number()),
  quality: z.nullable(z.string()),
  fileType: z.string(),
}) satisfies z.ZodMiniType<VideoFileReply>;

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
  kind: z.enum(MEDIA_KINDS),
  title: z.string(),
  tags: z.array(z.string()),
  licenseUrl: z.string(),
  shareAlike: z.boolean(),
  site: z.string(),
}) satisfies z.ZodMiniType<BrollResultReply>;

/**
 * A hit as the page holds it and sends it back to the preview, download and frame commands: the
 * search's hit, whose members after `files` the back end also takes when they are left out.
 */
export type BrollResult = BrollResultInput & { provider: StockProvider };
export type VideoFile = BrollResult["files"][number];

const attributionSchema = z.looseObject({
  text: z.string(),
  url: z.string(),
}) satisfies z.ZodMiniType<Attribution>;

export const searchPageSchema = z.looseObject({
  provider: z.enum(STOCK_PROVIDERS),
  results: z.array(brollResultSchema),
  page: z.number(),
  perPage: z.number(),
  totalResults: z.number(),
  hasNext: z.boolean(),
  rateLimitRemaining: z.nullable(z.number()),
  attribution: attributionSchema,
  cached: z.boolean(),
}) satisfies z.ZodMiniType<SearchPageReply>;
/** A page of hits as the page holds it. */
export type SearchPage = Omit<SearchPageReply, "provider" | "results"> & {
  provider: StockProvider;
  results: BrollResult[];
};

const creditSchema = z.looseObject({
  provider: z.string(),
  id: z.string(),
  file: z.string(),
  author: z.string(),
  authorUrl: z.string(),
  pageUrl: z.string(),
  license: z.string(),
  downloadedAt: z.number(),
  kind: z.enum(MEDIA_KINDS),
  title: z.string(),
  licenseUrl: z.string(),
  shareAlike: z.boolean(),
  site: z.string(),
  motionFile: z.optional(z.string()),
}) satisfies z.ZodMiniType<Credit>;

export const brollAssetSchema = z.looseObject({
  path: z.string(),
  relPath: z.string(),
  width: z.number(),
  height: z.number(),
  durationSec: z.number(),
  videoCodec: z.nullable(z.string()),
  size: z.number(),
  cached: z.boolean(),
  credit: creditSchema,
  kind: z.enum(MEDIA_KINDS),
  imagePath: z.optional(z.string()),
  imageRelPath: z.optional(z.string()),
}) satisfies z.ZodMiniType<BrollDownloadReply>;
/** A downloaded hit in the project: the clip, or the photo and (unless kept still) its clip. */
export type BrollAsset = BrollDownloadReply;

export const brollCreditsSchema = z.looseObject({
  items: z.array(creditSchema),
  lines: z.array(z.string()),
}) satisfies z.ZodMiniType<BrollCreditsReply>;

export const aiFramesSchema = z.array(z.nullable(z.string())) satisfies z.ZodMiniType<
  CommandReplies["broll_ai_frames"]
>;

/** What the page reads of a cut-out: its file and key, whether it was made before, and how. */
export type MatteSegment = Pick<
  MatteResult,
  "path" | "key" | "cached" | "frames" | "provider" | "speedFps" | "elapsedSec"
>;

export const matteSegmentSchema = z.looseObject({
  path: z.string(),
  key: z.string(),
  cached: z.boolean(),
  frames: z.number(),
  provider: z.string(),
  speedFps: z.number(),
  elapsedSec: z.number(),
}) satisfies z.ZodMiniType<MatteSegment>;
