// The clients of the commands that bring footage in and read it: import, the source check and
// relink, transcription and preview proxies, each reply checked by invoke before the flow or a
// screen reads it. Only the flow's operations and the screens that load on demand call
// these, so they stay out of the page's first chunk (media.ts is in it).
import type { ImportItem, ProxyReply, SourceCheck, SourceEntry, Transcript } from "./commands.gen";
import { invoke } from "./invoke";

export function mediaImport(
  projectDir: string,
  paths: readonly string[],
  jobId: string,
): Promise<ImportItem[]> {
  return invoke("media_import", { projectDir, paths, jobId });
}

export function mediaCheckSources(projectDir: string): Promise<SourceCheck[]> {
  return invoke("media_check_sources", { projectDir });
}

export function mediaRelink(
  projectDir: string,
  hash: string,
  newPath: string,
): Promise<SourceEntry> {
  return invoke("media_relink", { projectDir, hash, newPath });
}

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
  });
}

export function mediaProxy(
  projectDir: string,
  hash: string,
  jobId: string,
  tier: ProxyReply["tier"] = "full",
  foreground = false,
): Promise<ProxyReply> {
  return invoke("media_proxy", { projectDir, hash, jobId, tier, foreground });
}
