// Reference clips: the folder downloaded references are kept in, the analysis of a video on the
// machine (cuts, b-roll, zoom, burned-in captions, palette and look, pauses, pace and music) and
// the word count of its speech, both with progress on the job.
import type {
  CommandReplies,
  ReferenceAnalysis as GeneratedAnalysis,
  SpeechRate,
} from "./commands.gen";
import { invoke } from "./invoke";
import { checked, z } from "./reply";

const confidence = z.enum(["low", "medium", "high"]);
const share = z.number().check(z.gte(0), z.lte(1));

const analysisSchema = z.object({
  version: z.number(),
  fileName: z.string(),
  durationSec: z.number().check(z.gte(0)),
  analyzedSec: z.number().check(z.gte(0)),
  width: z.number(),
  height: z.number(),
  fps: z.number(),
  hasAudio: z.boolean(),
  cuts: z.object({
    cuts: z.number().check(z.gte(0)),
    shots: z.number().check(z.gte(0)),
    cutsPerMin: z.number(),
    avgShotSec: z.number(),
    medianShotSec: z.number(),
    shortestShotSec: z.number(),
    longestShotSec: z.number(),
    times: z.array(z.number()),
    confidence,
  }),
  broll: z.object({
    looks: z.number(),
    otherShare: share,
    present: z.boolean(),
    jumpCuts: z.number(),
    lookChanges: z.number(),
    confidence,
  }),
  zoom: z.object({
    events: z.number().check(z.gte(0)),
    perMin: z.number(),
    present: z.boolean(),
    confidence,
  }),
  palette: z.array(z.object({ hex: z.string(), share: share })),
  look: z.object({
    brightness: z.number(),
    saturation: z.number(),
    contrast: z.number(),
    warmth: z.number(),
    grade: z.string(),
    confidence,
  }),
  caption: z.object({
    found: z.boolean(),
    centerY: z.number(),
    position: z.string(),
    bandTop: z.number(),
    bandBottom: z.number(),
    lineHeight: z.number(),
    size: z.number(),
    textColor: z.string(),
    outline: z.string(),
    outlineColor: z.nullable(z.string()),
    boxColor: z.nullable(z.string()),
    coverage: share,
    confidence,
  }),
  audio: z.nullable(
    z.object({
      meanDb: z.number(),
      speechDb: z.number(),
      floorDb: z.number(),
      activeRatio: share,
      pausesPerMin: z.number(),
      avgPauseSec: z.number(),
      longestPauseSec: z.number(),
      bedPresent: z.boolean(),
      bedFlatness: z.number(),
      musicLikely: z.boolean(),
      musicConfidence: confidence,
      musicRelDb: z.nullable(z.number()),
      syllablesPerMin: z.number(),
      paceConfidence: confidence,
    }),
  ),
  method: z.string(),
  elapsedMs: z.number(),
}) satisfies z.ZodMiniType<GeneratedAnalysis>;

export type ReferenceAnalysis = z.infer<typeof analysisSchema>;

/** Whether a stored copy of an analysis still has the shape of the command's reply. */
export function isReferenceAnalysis(value: unknown): value is ReferenceAnalysis {
  return analysisSchema.safeParse(value).success;
}

const speechRateSchema = z.object({
  words: z.number().check(z.gte(0)),
  speechSec: z.number().check(z.gte(0)),
  wordsPerMin: z.number().check(z.gte(0)),
  engine: z.string(),
}) satisfies z.ZodMiniType<SpeechRate>;

export type ReferenceSpeechRate = z.infer<typeof speechRateSchema>;

const folderSchema = z.string().check(z.minLength(1)) satisfies z.ZodMiniType<
  CommandReplies["reference_clips_dir"]
>;

/** The folder downloaded reference clips are kept in (created when missing). */
export function referenceClipsDir(): Promise<string> {
  return invoke("reference_clips_dir").then(checked("reference_clips_dir", folderSchema));
}

/** Analyses a reference video on the machine, with progress on `jobId`. */
export function referenceAnalyze(path: string, jobId: string): Promise<ReferenceAnalysis> {
  return invoke("reference_analyze", { path, jobId }).then(
    checked("reference_analyze", analysisSchema),
  );
}

/** Transcribes the clip and counts its words, with progress on `jobId`. */
export function referenceSpeechRate(path: string, jobId: string): Promise<ReferenceSpeechRate> {
  return invoke("reference_speech_rate", { path, jobId }).then(
    checked("reference_speech_rate", speechRateSchema),
  );
}
