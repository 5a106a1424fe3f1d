// The clients of the commands that bring footage in and read it: import, the source check and
// relink, transcription and preview proxies, each reply checked against its schema before the
// flow or a screen reads it. Only the flow's operations and the screens that load on demand call
// these, so they stay out of the page's first chunk (media.ts is in it).
import type { ImportItem, ProxyReply, SourceCheck, SourceEntry, Transcript } from "./commands.gen";
import { invoke } from "./invoke";
import { checked, z } from "./reply";
import { mediaInfoSchema } from "./shapes/media";

const nullableText = z.nullable(z.string());

const sourceEntrySchema = z.object({
  hash: z.string().check(z.minLength(1)),
  path: z.string(),
  originalPath: z.string(),
  dir: z.string(),
  info: mediaInfoSchema,
  poster: nullableText,
  filmstrip: z.array(z.string()),
  audioWav: nullableText,
  transcribed: z.boolean(),
  cached: z.boolean(),
}) satisfies z.ZodMiniType<SourceEntry>;

const appErrorSchema = z.object({
  code: z.string(),
  message: z.string(),
  detail: z.optional(z.string()),
  hint: z.optional(z.string()),
  reason: z.optional(z.string()),
});

const importReplySchema = z.array(
  z.object({
    path: z.string(),
    ok: z.boolean(),
    media: z.optional(sourceEntrySchema),
    error: z.optional(appErrorSchema),
  }),
) satisfies z.ZodMiniType<ImportItem[]>;

const sourceChecksSchema = z.array(
  z.object({
    hash: z.string(),
    path: z.string(),
    status: z.enum(["ok", "missing", "changed"]),
    media: z.optional(sourceEntrySchema),
  }),
) satisfies z.ZodMiniType<SourceCheck[]>;

export function mediaImport(
  projectDir: string,
  paths: readonly string[],
  jobId: string,
): Promise<ImportItem[]> {
  return invoke("media_import", { projectDir, paths, jobId }).then(
    checked("media_import", importReplySchema),
  );
}

export function mediaCheckSources(projectDir: string): Promise<SourceCheck[]> {
  return invoke("media_check_sources", { projectDir }).then(
    checked("media_check_sources", sourceChecksSchema),
  );
}

export function mediaRelink(
  projectDir: string,
  hash: string,
  newPath: string,
): Promise<SourceEntry> {
  return invoke("media_relink", { projectDir, hash, newPath }).then(
    checked("media_relink", sourceEntrySchema),
  );
}

const transcriptSchema = z.object({
  words: z.array(
    z.object({
      text: z.string(),
      start: z.number(),
      end: z.number(),
      type: z.string(),
      speaker: nullableText,
    }),
  ),
  language: nullableText,
  duration: z.number(),
  text: z.string(),
  model: z.string(),
  chunks: z.number(),
  prompt: z.optional(z.string()),
}) satisfies z.ZodMiniType<Transcript>;

export interface TranscribeOptions {
  language?: string;
  force?: boolean;
  engine?: string | null;
  prompt?: string | null;
}

export function mediaTranscribe(
  projectDir: string,
  hash: string,
  jobId: string,
  options: TranscribeOptions = {},
): Promise<Transcript> {
  return invoke("media_transcribe", {
    projectDir,
    hash,
    language: options.language ?? "th",
    force: options.force ?? false,
    jobId,
    engine: options.engine ?? null,
    prompt: options.prompt ?? null,
  }).then(checked("media_transcribe", transcriptSchema));
}

const proxyReplySchema = z.object({
  path: z.string().check(z.minLength(1)),
  tier: z.enum(["quick", "full"]),
  cached: z.boolean(),
  width: z.number(),
  height: z.number(),
  hwaccel: nullableText,
  elapsedSec: z.number(),
  size: z.number(),
}) satisfies z.ZodMiniType<ProxyReply>;

export function mediaProxy(
  projectDir: string,
  hash: string,
  jobId: string,
  tier: ProxyReply["tier"] = "full",
  foreground = false,
): Promise<ProxyReply> {
  return invoke("media_proxy", { projectDir, hash, jobId, tier, foreground }).then(
    checked("media_proxy", proxyReplySchema),
  );
}
